#include "cli/logs/log_segments.h"

#include <algorithm>
#include <limits>
#include <string_view>

static const int PID_BITS = 32;

static size_t add_series(log_segments& segments, size_t name, uint32_t pid, bool total) {
    log_segments::series_state& state = segments.series.emplace_back();
    state.name_number = name;
    state.pid = pid;
    state.total = total;
    return segments.series.size() - 1;
}

// A name's number, its total numbered with it at first sight.
static size_t name_number(log_segments& segments, const std::string& name) {
    if (segments.last_name < segments.names.size() && segments.names[segments.last_name].text == name)
        return segments.last_name;
    const size_t hash = std::hash<std::string_view>{}(name);
    size_t number =
        find_number(segments.name_numbers, hash, [&](size_t found) { return segments.names[found].text == name; });
    if (number == NOT_INDEXED) {
        number = segments.names.size();
        add_number(segments.name_numbers, hash, number);
        segments.names.emplace_back().text = name;
        segments.names.back().total_series = add_series(segments, number, 0, true);
    }
    segments.last_name = number;
    return number;
}

static size_t process_series(log_segments& segments, size_t name, uint32_t pid) {
    // Mixed, and the high half folded into the low that places it, so that
    // names and pids spread over the whole table.
    static const uint64_t MIXER = 0x9E3779B97F4A7C15u;
    const uint64_t mixed = (static_cast<uint64_t>(name) << PID_BITS | pid) * MIXER;
    const size_t hash = static_cast<size_t>(mixed ^ mixed >> 32);
    size_t series = find_number(segments.process_series, hash, [&](size_t found) {
        const log_segments::series_state& state = segments.series[found];
        return state.name_number == name && state.pid == pid;
    });
    if (series == NOT_INDEXED) {
        series = add_series(segments, name, pid, false);
        add_number(segments.process_series, hash, series);
    }
    return series;
}

static void hand_on(log_segments& segments, size_t series, const log_segments::held_sample& sample,
                    const sample_taker& take) {
    log_segments::series_state& state = segments.series[series];
    const bool gap =
        state.handed_any && state.interval > 0 && sample.seconds - state.last_seconds > GAP_INTERVALS * state.interval;
    const bool starts = !state.handed_any || gap;
    state.handed_any = true;
    state.last_seconds = sample.seconds;
    take({series, segments.names[state.name_number].text, state.pid, state.total, sample.processes, sample.seconds,
          sample.kilobytes, segments.run, starts, sample.private_kilobytes, segments.run_utc_offset,
          state.name_number});
}

// Hands on the held samples older than `before`, in time order.
static void hand_on_before(log_segments& segments, size_t series, long long before, const sample_taker& take) {
    static const size_t MOST_HANDED_KEPT = 8;
    log_segments::series_state& state = segments.series[series];
    if (state.lone) {
        if (state.lone->seconds < before) {
            hand_on(segments, series, *state.lone, take);
            state.lone.reset();
        }
        return;
    }
    if (!state.queue)
        return;
    log_segments::held_queue& queue = *state.queue;
    while (queue.first < queue.samples.size() && queue.samples[queue.first].seconds < before)
        hand_on(segments, series, queue.samples[queue.first++], take);
    if (queue.first == queue.samples.size()) {
        queue.samples.clear();
        queue.first = 0;
    } else if (queue.first >= MOST_HANDED_KEPT) {
        queue.samples.erase(queue.samples.begin(), queue.samples.begin() + static_cast<std::ptrdiff_t>(queue.first));
        queue.first = 0;
    }
}

static void hand_on_all(log_segments& segments, size_t series, const sample_taker& take) {
    hand_on_before(segments, series, std::numeric_limits<long long>::max(), take);
}

static long long reorder_window(const log_segments::series_state& state) {
    return REORDER_INTERVALS * state.interval;
}

// Puts the sample in its place among the held ones; its steps to its
// neighbours there may be the series' shortest.
static void hold(log_segments::series_state& state, const log_segments::held_sample& sample) {
    if (state.lone) {
        if (!state.queue)
            state.queue = std::make_unique<log_segments::held_queue>();
        state.queue->samples.push_back(*state.lone);
        state.lone.reset();
    }
    // Without a queue nothing is held, as in an empty one.
    std::vector<log_segments::held_sample> none;
    std::vector<log_segments::held_sample>& held = state.queue ? state.queue->samples : none;
    const auto first = held.begin() + static_cast<std::ptrdiff_t>(state.queue ? state.queue->first : 0);
    const auto place =
        first == held.end() || held.back().seconds <= sample.seconds
            ? held.end()
            : std::upper_bound(first, held.end(), sample.seconds,
                               [](long long seconds, const auto& other) { return seconds < other.seconds; });
    const bool has_before = place != first || state.handed_any;
    const long long before = place != first ? (place - 1)->seconds : state.last_seconds;
    for (const long long step :
         {has_before ? sample.seconds - before : 0, place != held.end() ? place->seconds - sample.seconds : 0})
        if (step > 0 && (state.interval == 0 || step < state.interval))
            state.interval = step;
    if (held.empty())
        state.lone = sample;
    else if (place == held.end())
        held.push_back(sample);
    else
        held.insert(place, sample);
    state.newest_seconds = std::max(state.newest_seconds, sample.seconds);
}

// Takes a series' sample read from the log; hands on those that no late
// sample can come before any more.
static void take_sample(log_segments& segments, size_t series, const log_segments::held_sample& sample,
                        const sample_taker& take) {
    log_segments::series_state& state = segments.series[series];
    if (state.run != segments.run) {
        state.run = segments.run;
        state.interval = 0;
        state.handed_any = false;
        state.newest_seconds = sample.seconds;
    } else if ((state.handed_any && sample.seconds < state.last_seconds) ||
               sample.seconds < state.newest_seconds - reorder_window(state)) {
        // Too late to be put back in order: time stepped back.
        hand_on_all(segments, series, take);
        state.handed_any = false;
        state.newest_seconds = sample.seconds;
    }
    hold(state, sample);
    if (!state.holding_listed) {
        state.holding_listed = true;
        segments.holding.push_back(series);
    }
    hand_on_before(segments, series, state.newest_seconds - reorder_window(state), take);
}

// Each process's sample, then each name's total, in the order the tick
// named them.
static void close_tick(log_segments& segments, const sample_taker& take) {
    for (const log_segments::tick_line& line : segments.tick)
        take_sample(segments, line.series, {line.seconds, line.kilobytes, line.private_kilobytes, 1}, take);
    for (const size_t number : segments.tick_names) {
        const log_segments::name_state& name = segments.names[number];
        take_sample(segments, name.total_series,
                    {name.first_seconds, name.kilobytes, name.private_kilobytes, name.processes}, take);
    }
    segments.tick.clear();
    segments.tick_names.clear();
}

static void hand_on_every_held(log_segments& segments, const sample_taker& take) {
    close_tick(segments, take);
    for (const size_t series : segments.holding) {
        hand_on_all(segments, series, take);
        segments.series[series].holding_listed = false;
    }
    segments.holding.clear();
}

static void start_run(log_segments& segments, const sample_taker& take) {
    hand_on_every_held(segments, take);
    if (segments.run_has_lines)
        ++segments.run;
    segments.run_has_lines = false;
    segments.run_utc_offset.reset();
}

// The ticks that held the name came at most TICK_SPREAD_SECONDS apart:
// then a process first seen a second into a tick is the next tick's, a
// restart more likely than a process started in the middle of a scan.
static bool sampled_every_tick_spread(const log_segments& segments, size_t number) {
    const log_segments::name_state& name = segments.names[number];
    if (name.tick == segments.tick_number)
        return name.earlier_tick_known && name.tick_seconds - name.earlier_tick_seconds <= TICK_SPREAD_SECONDS;
    return name.tick >= 0 && segments.tick_seconds - name.tick_seconds <= TICK_SPREAD_SECONDS;
}

// One tick's lines are written together, so they follow each other: a line
// belongs to the tick being read unless its process is already in it, or
// its time is before the tick's or more than TICK_SPREAD_SECONDS after.
static bool joins_tick(const log_segments& segments, size_t series, size_t name, long long seconds) {
    if (segments.tick.empty() || segments.series[series].last_tick == segments.tick_number)
        return false;
    const long long after = seconds - segments.tick_seconds;
    if (after < 0 || after > TICK_SPREAD_SECONDS)
        return false;
    return after == 0 || segments.series[series].last_tick >= 0 || !sampled_every_tick_spread(segments, name);
}

static void add_to_tick(log_segments& segments, size_t series, size_t number, long long seconds,
                        const log_record& record) {
    segments.tick.push_back({series, seconds, record.kilobytes, record.private_kilobytes});
    segments.series[series].last_tick = segments.tick_number;
    log_segments::name_state& name = segments.names[number];
    if (name.tick != segments.tick_number) {
        name.earlier_tick_known = name.tick >= 0;
        name.earlier_tick_seconds = name.tick_seconds;
        name.tick = segments.tick_number;
        name.tick_seconds = segments.tick_seconds;
        name.first_seconds = seconds;
        name.kilobytes = 0;
        name.private_kilobytes = 0;
        name.processes = 0;
        segments.tick_names.push_back(number);
    }
    name.kilobytes += record.kilobytes;
    if (name.private_kilobytes && record.private_kilobytes)
        *name.private_kilobytes += *record.private_kilobytes;
    else
        name.private_kilobytes.reset();
    ++name.processes;
}

// The time on the run's one clock: a line that gives its offset from UTC
// counts in the offset of the run's first such line.
static long long clock_seconds(log_segments& segments, const log_record& record) {
    if (!record.utc_offset_seconds)
        return record.local_seconds;
    if (!segments.run_utc_offset)
        segments.run_utc_offset = record.utc_offset_seconds;
    return record.local_seconds - *record.utc_offset_seconds + *segments.run_utc_offset;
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
    const long long seconds = clock_seconds(segments, record);
    const size_t name = name_number(segments, record.name);
    const size_t series = process_series(segments, name, record.pid);
    if (!joins_tick(segments, series, name, seconds)) {
        close_tick(segments, take);
        ++segments.tick_number;
        segments.tick_seconds = seconds;
    }
    add_to_tick(segments, series, name, seconds, record);
}

void start_file(log_segments& segments, const sample_taker& take) {
    start_run(segments, take);
    segments.in_header = false;
}

void finish_segments(log_segments& segments, const sample_taker& take) {
    hand_on_every_held(segments, take);
}
