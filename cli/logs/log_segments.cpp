#include "cli/logs/log_segments.h"

static size_t series_of(log_segments& segments, const std::string& name, uint32_t pid, bool total) {
    const size_t next = segments.series.size();
    const std::string* key = nullptr;
    if (total) {
        auto found = segments.total_series.emplace(name, next);
        if (!found.second)
            return found.first->second;
        key = &found.first->first;
    } else {
        auto found = segments.process_series.emplace(std::make_pair(name, pid), next);
        if (!found.second)
            return found.first->second;
        key = &found.first->first.first;
    }
    log_segments::series_state state;
    state.name = key;
    state.pid = pid;
    state.total = total;
    segments.series.push_back(state);
    return next;
}

static void hand_on(log_segments& segments, size_t series, long long seconds, uint64_t kilobytes, int processes,
                    const sample_taker& take) {
    log_segments::series_state& state = segments.series[series];
    const bool gap = segments.interval > 0 && seconds - state.last_seconds > GAP_INTERVALS * segments.interval;
    const bool starts = !state.sampled || state.last_run != segments.run || state.last_epoch != segments.epoch ||
                        seconds < state.last_seconds || gap;
    state.sampled = true;
    state.last_run = segments.run;
    state.last_epoch = segments.epoch;
    state.last_seconds = seconds;
    take({series, *state.name, state.pid, state.total, processes, seconds, kilobytes, segments.run, starts});
}

// The tick's step from the one before tells the run's interval, or that the
// clock went back.
static void note_tick_step(log_segments& segments) {
    if (segments.previous_tick_seen) {
        const long long step = segments.tick_seconds - segments.previous_tick_seconds;
        if (step < 0)
            ++segments.epoch;
        else if (step > 0 && (segments.interval == 0 || step < segments.interval))
            segments.interval = step;
    }
    segments.previous_tick_seen = true;
    segments.previous_tick_seconds = segments.tick_seconds;
}

// Each process's sample, then each name's total, in the order the tick
// named them.
static void close_tick(log_segments& segments, const sample_taker& take) {
    if (segments.tick.empty())
        return;
    note_tick_step(segments);
    struct name_total {
        size_t first_record;
        uint64_t kilobytes;
        int processes;
    };
    std::vector<name_total> totals;
    for (size_t k = 0; k < segments.tick.size(); ++k) {
        const log_record& record = segments.tick[k];
        hand_on(segments, segments.tick_series[k], record.local_seconds, record.kilobytes, 1, take);
        name_total* found = nullptr;
        for (name_total& total : totals)
            if (segments.tick[total.first_record].name == record.name)
                found = &total;
        if (found == nullptr)
            totals.push_back({k, record.kilobytes, 1});
        else {
            found->kilobytes += record.kilobytes;
            ++found->processes;
        }
    }
    for (const name_total& total : totals) {
        const log_record& first = segments.tick[total.first_record];
        hand_on(segments, series_of(segments, first.name, 0, true), first.local_seconds, total.kilobytes,
                total.processes, take);
    }
    segments.tick.clear();
    segments.tick_series.clear();
}

static void start_run(log_segments& segments, const sample_taker& take) {
    close_tick(segments, take);
    if (segments.run_has_lines)
        ++segments.run;
    segments.run_has_lines = false;
    segments.previous_tick_seen = false;
    segments.interval = 0;
}

// The run's interval with the step to the tick being read taken in.
static long long interval_so_far(const log_segments& segments) {
    const long long step = segments.tick_seconds - segments.previous_tick_seconds;
    if (segments.previous_tick_seen && step > 0 && (segments.interval == 0 || step < segments.interval))
        return step;
    return segments.interval;
}

// One tick's lines are written together, so they follow each other: a
// record belongs to the tick being read unless its process is already in
// it, or its time is before the tick's or so far after that it must be the
// next tick (half an interval, or a second while the interval is not known:
// a scan may pass the turn of a second).
static bool joins_tick(const log_segments& segments, size_t series, long long seconds) {
    if (segments.tick.empty() || segments.series[series].last_tick == segments.tick_number)
        return false;
    const long long after = seconds - segments.tick_seconds;
    if (after < 0)
        return false;
    const long long interval = interval_so_far(segments);
    return interval == 0 ? after <= 1 : 2 * after < interval;
}

void segment_line(log_segments& segments, line_kind kind, const log_record& record, const sample_taker& take) {
    if (kind == line_kind::header) {
        if (!segments.in_header)
            start_run(segments, take);
        segments.in_header = true;
        segments.run_has_lines = true;
        return;
    }
    if (kind != line_kind::record)
        return;
    segments.in_header = false;
    segments.run_has_lines = true;
    const size_t series = series_of(segments, record.name, record.pid, false);
    if (!joins_tick(segments, series, record.local_seconds)) {
        close_tick(segments, take);
        ++segments.tick_number;
        segments.tick_seconds = record.local_seconds;
    }
    segments.tick.push_back(record);
    segments.tick_series.push_back(series);
    segments.series[series].last_tick = segments.tick_number;
}

void start_file(log_segments& segments, const sample_taker& take) {
    start_run(segments, take);
    segments.in_header = false;
}

void finish_segments(log_segments& segments, const sample_taker& take) {
    close_tick(segments, take);
}
