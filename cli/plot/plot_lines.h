// The lines of the picture, thinned as they are read so that memory is
// bounded by what is drawn, not by the length of the log: each sample's
// private memory where the log holds it, else its working set; time is cut into
// at most MOST_BUCKETS buckets over the span read so far, and of each
// segment's samples in a bucket only the first, the lowest, the highest and
// the last are kept. Those four draw the same pixels as all of them would.
#pragma once

#include "cli/logs/log_segments.h"
#include "cli/logs/stable_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// About one a pixel of the plot's width.
constexpr long long MOST_BUCKETS = 640;

struct plot_point {
    long long local_seconds;
    uint64_t kilobytes;
};

struct plot_bucket {
    long long index;
    plot_point first;
    plot_point lowest;
    plot_point highest;
    plot_point last;
};

struct plot_line {
    std::string name;
    uint32_t pid;
    bool total;
    // Each segment is drawn apart; within one, time never goes back.
    std::vector<std::vector<plot_bucket>> segments;
    uint64_t peak = 0;
};

struct plot_lines {
    // In order of first sight; a tick of many names brings a line for each
    // process.
    stable_list<plot_line> lines;
    // Where each series of the log is among the lines, or NOT_DRAWN.
    std::vector<size_t> line_of_series;
    bool totals_drawn = false;
    bool any = false;
    // What the samples drawn were: private memory, where the log holds it,
    // as the verdict takes it, and the working set where it does not.
    bool any_private = false;
    bool any_working_set = false;
    long long earliest = 0;
    long long latest = 0;
    uint64_t largest = 0;
    // A power of two; doubles as the span read grows.
    long long bucket_seconds = 1;
};

constexpr size_t NOT_DRAWN = static_cast<size_t>(-1);

void add_plot_sample(plot_lines& plot, const series_sample& sample);

// A segment's points in time order: each bucket's kept samples, each once.
std::vector<plot_point> segment_points(const std::vector<plot_bucket>& segment);
