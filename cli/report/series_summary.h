// What report says of one series (a process, or a name's total): where it
// was seen, its sizes, and its trend over the samples that come after each
// segment's warm-up, on the working set and, where the log holds it, on
// private memory.
#pragma once

#include "cli/logs/log_segments.h"
#include "cli/logs/stable_list.h"
#include "cli/report/trend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct series_summary {
    std::string name;
    // Shared by a name's total and its processes.
    size_t name_number = 0;
    uint32_t pid = 0;
    bool total = false;
    // Whether the segment being read has had a sample judged; beside
    // `total`, in room that would otherwise be padding.
    bool segment_judged = false;
    // The log runs (headers) it was seen in.
    int runs = 0;
    int last_run = 0;
    // The earliest and latest samples, in whatever order the logs were
    // given.
    long long first_seconds = 0;
    long long last_seconds = 0;
    uint64_t first_kilobytes = 0;
    uint64_t last_kilobytes = 0;
    uint64_t peak_kilobytes = 0;
    // Where the segment being read began; its warm-up ends a fixed time
    // after, and its first sample judged starts a segment of the trend.
    long long segment_start = 0;
    // The samples judged, and how many of them carried private memory:
    // private memory is judged only when every one did, since a series that
    // changes quantity midway would show the change as a step.
    long judged_samples = 0;
    long private_samples = 0;
    // The first sample judged, held here until a second one comes: a log of
    // many names holds a summary for each process and for each name's
    // total, mostly of one sample, and a trend each would be memory each
    // brought in for a bucket that holds the one sample.
    long long lone_seconds = 0;
    uint64_t lone_kilobytes = 0;
    // Only while the private trend is kept: private_samples is 1.
    uint64_t lone_private_kilobytes = 0;
    // Made at the second sample judged, the one on private memory only if
    // both carried it.
    std::unique_ptr<trend_series> working_set;
    std::unique_ptr<trend_series> private_memory;
};

// A summary for each series, numbered as the samples number them. Never
// moved as more series come: a log of many processes is mostly summaries,
// and the verdicts point into them.
using series_summaries = stable_list<series_summary>;

// Takes one sample into the summary of its series (numbered as the sample
// says); a segment's samples less than `warm_up_seconds` after its first are
// left out of the trend.
void summarize_sample(series_summaries& summaries, const series_sample& sample, long long warm_up_seconds);

// Whether the trend is on private memory: every sample judged carried it.
bool judged_on_private(const series_summary& summary);
// The trend of the working set, or of private memory where every sample
// judged carried it: null for a series of fewer than two samples judged,
// which keeps none.
const trend_series* kept_trend(const series_summary& summary, bool on_private);
// For such a series, a trend of its one sample judged, or of none.
trend_series lone_trend(const series_summary& summary, bool on_private);
