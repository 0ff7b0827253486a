/*
 * Folds each log sample into its series' summary: sizes and runs always, and a trend sample only
 * once the sample's segment is past its warm-up. The first judged sample is held in the lone
 * fields; at the second, make_trends builds the trends from it and the new sample joins them. A
 * private-memory trend lasts only while every judged sample carried private memory. kept_trend and
 * lone_trend hand the result to the verdicts.
 */
#include "cli/report/series_summary.h"

#include <algorithm>

// A run is counted each time sample.run changes from the one before, so runs read 1, 1, 2, 1 count
// three. The first size keeps the earliest time and the last size takes the latest, a tie going to
// the sample read later.
static void take_sizes(series_summary& summary, const series_sample& sample) {
    const bool first = summary.runs == 0;
    if (first || sample.run != summary.last_run)
        ++summary.runs;
    summary.last_run = sample.run;
    if (first || sample.local_seconds < summary.first_seconds) {
        summary.first_seconds = sample.local_seconds;
        summary.first_kilobytes = sample.kilobytes;
    }
    if (first || sample.local_seconds >= summary.last_seconds) {
        summary.last_seconds = sample.local_seconds;
        summary.last_kilobytes = sample.kilobytes;
    }
    summary.peak_kilobytes = std::max(summary.peak_kilobytes, sample.kilobytes);
}

// A trend of the lone sample, which starts its first segment.
static void add_lone_sample(trend_series& trend, const series_summary& summary, bool on_private) {
    const uint64_t kilobytes = on_private ? summary.lone_private_kilobytes : summary.lone_kilobytes;
    add_trend_sample(trend, summary.lone_seconds, double(kilobytes), true);
}

// The second sample judged: the trends begin with the first.
static void make_trends(series_summary& summary) {
    summary.working_set = std::make_unique<trend_series>();
    add_lone_sample(*summary.working_set, summary, false);
    // Only when the lone sample carried private memory; whether this second sample keeps it is
    // decided in judge_sample.
    if (summary.private_samples == 1) {
        summary.private_memory = std::make_unique<trend_series>();
        add_lone_sample(*summary.private_memory, summary, true);
    }
}

static void judge_sample(series_summary& summary, const series_sample& sample) {
    // The first judged sample of a log segment starts a segment of the trend.
    const bool starts = !summary.segment_judged;
    summary.segment_judged = true;
    // Only while every sample so far carried it: once one has not, the
    // private trend is never judged, and is let go.
    const bool keeps_private = summary.private_samples == summary.judged_samples && sample.private_kilobytes;
    if (summary.judged_samples == 0) {
        summary.lone_seconds = sample.local_seconds;
        summary.lone_kilobytes = sample.kilobytes;
        summary.lone_private_kilobytes = sample.private_kilobytes.value_or(0);
    } else {
        if (summary.judged_samples == 1)
            make_trends(summary);
        add_trend_sample(*summary.working_set, sample.local_seconds, double(sample.kilobytes), starts);
        if (keeps_private)
            add_trend_sample(*summary.private_memory, sample.local_seconds, double(*sample.private_kilobytes), starts);
    }
    if (keeps_private) {
        ++summary.private_samples;
    } else if (summary.private_samples > 0) {
        summary.private_memory.reset();
        summary.private_samples = 0;
    }
    ++summary.judged_samples;
}

void summarize_sample(series_summaries& summaries, const series_sample& sample, long long warm_up_seconds) {
    // Adds empty summaries until the sample's number exists.
    while (summaries.size() <= sample.series)
        summaries.emplace_back();
    series_summary& summary = summaries[sample.series];
    const bool first = summary.runs == 0;
    if (first) {
        summary.name = sample.name;
        summary.name_number = sample.name_number;
        summary.pid = sample.pid;
        summary.total = sample.total;
    }
    take_sizes(summary, sample);
    if (first || sample.starts_segment) {
        summary.segment_start = sample.local_seconds;
        summary.segment_judged = false;
    }
    // With a warm-up of 300 and a segment starting at 1000, judging begins at 1300; a warm-up of 0
    // judges every sample.
    if (sample.local_seconds - summary.segment_start >= warm_up_seconds)
        judge_sample(summary, sample);
}

bool judged_on_private(const series_summary& summary) {
    return summary.judged_samples > 0 && summary.private_samples == summary.judged_samples;
}

const trend_series* kept_trend(const series_summary& summary, bool on_private) {
    // A series with fewer than two judged samples has had no trend made.
    if (summary.judged_samples < 2)
        return nullptr;
    return on_private ? summary.private_memory.get() : summary.working_set.get();
}

trend_series lone_trend(const series_summary& summary, bool on_private) {
    trend_series trend;
    if (summary.judged_samples == 1)
        add_lone_sample(trend, summary, on_private);
    return trend;
}
