#include "cli/report/series_summary.h"

#include <algorithm>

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

static void judge_sample(series_summary& summary, const series_sample& sample) {
    const bool starts = !summary.segment_judged;
    summary.segment_judged = true;
    add_trend_sample(summary.working_set, sample.local_seconds, double(sample.kilobytes), starts);
    // Only while every sample so far carried it: once one has not, the
    // private trend is never judged, and is let go.
    if (summary.private_samples == summary.judged_samples && sample.private_kilobytes) {
        if (!summary.private_memory)
            summary.private_memory = std::make_unique<trend_series>();
        add_trend_sample(*summary.private_memory, sample.local_seconds, double(*sample.private_kilobytes), starts);
        ++summary.private_samples;
    } else if (summary.private_samples > 0) {
        summary.private_memory.reset();
        summary.private_samples = 0;
    }
    ++summary.judged_samples;
}

void summarize_sample(series_summaries& summaries, const series_sample& sample, long long warm_up_seconds) {
    if (sample.series >= summaries.size())
        summaries.resize(sample.series + 1);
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
    if (sample.local_seconds - summary.segment_start >= warm_up_seconds)
        judge_sample(summary, sample);
}

bool judged_on_private(const series_summary& summary) {
    return summary.judged_samples > 0 && summary.private_samples == summary.judged_samples;
}

const trend_series& judged_trend(const series_summary& summary) {
    return judged_on_private(summary) ? *summary.private_memory : summary.working_set;
}
