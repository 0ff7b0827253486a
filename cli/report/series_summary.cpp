#include "cli/report/series_summary.h"

#include <algorithm>

void summarize_sample(std::vector<series_summary>& summaries, const series_sample& sample, long long warm_up_seconds) {
    if (sample.series >= summaries.size())
        summaries.resize(sample.series + 1);
    series_summary& summary = summaries[sample.series];
    if (summary.runs == 0) {
        summary.name = sample.name;
        summary.pid = sample.pid;
        summary.total = sample.total;
        summary.first_seconds = sample.local_seconds;
        summary.first_kilobytes = sample.kilobytes;
    }
    if (summary.runs == 0 || sample.run != summary.last_run)
        ++summary.runs;
    summary.last_run = sample.run;
    summary.last_seconds = sample.local_seconds;
    summary.last_kilobytes = sample.kilobytes;
    summary.peak_kilobytes = std::max(summary.peak_kilobytes, sample.kilobytes);
    if (sample.starts_segment) {
        add_segment(summary.growth, summary.segment);
        summary.segment = segment_sums{};
        summary.segment_start = sample.local_seconds;
    }
    if (sample.local_seconds - summary.segment_start >= warm_up_seconds)
        add_sample(summary.segment, double(sample.local_seconds), double(sample.kilobytes));
}

growth_fit summary_fit(const series_summary& summary) {
    growth_sums growth = summary.growth;
    add_segment(growth, summary.segment);
    return fit_growth(growth);
}
