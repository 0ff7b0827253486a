// What report says of one series (a process, or a name's total): where it
// was seen, its sizes, and the sums of its growth fit over the samples that
// come after each segment's warm-up.
#pragma once

#include "cli/logs/log_segments.h"
#include "cli/report/growth_fit.h"

#include <cstdint>
#include <string>
#include <vector>

struct series_summary {
    std::string name;
    uint32_t pid = 0;
    bool total = false;
    int runs = 0;
    int last_run = 0;
    long long first_seconds = 0;
    long long last_seconds = 0;
    uint64_t first_kilobytes = 0;
    uint64_t last_kilobytes = 0;
    uint64_t peak_kilobytes = 0;
    // The segment being read: when it began, and its fitted samples.
    long long segment_start = 0;
    segment_sums segment;
    // The segments before it.
    growth_sums growth;
};

// Takes one sample into the summary of its series (numbered as the sample
// says); a segment's samples less than `warm_up_seconds` after its first are
// left out of the fit.
void summarize_sample(std::vector<series_summary>& summaries, const series_sample& sample, long long warm_up_seconds);
// The fit of a series with the segment being read taken in.
growth_fit summary_fit(const series_summary& summary);
