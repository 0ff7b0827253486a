/*
 * Folds log samples into thinned buckets for each line and reads them back as points.
 * add_plot_sample finds or makes the sample's line through line_of_series and updates the shared
 * span, largest value and the line's peak. It doubles the bucket width whenever the span reaches
 * MOST_BUCKETS buckets, then merges the sample into the current segment's last bucket or appends a
 * new one. segment_points turns a segment's buckets back into time-ordered points for drawing.
 */
#include "cli/plot/plot_lines.h"

#include "proclog/log_time.h"

#include <algorithm>

// The earlier bucket's first point stays and its last becomes the later one's; a tie on kilobytes
// keeps the existing lowest or highest.
static void merge_into(plot_bucket& bucket, const plot_bucket& later) {
    if (later.lowest.kilobytes < bucket.lowest.kilobytes)
        bucket.lowest = later.lowest;
    if (later.highest.kilobytes > bucket.highest.kilobytes)
        bucket.highest = later.highest;
    bucket.last = later.last;
}

// Buckets twice as wide: each pair of neighbours becomes one.
static void widen_buckets(plot_lines& plot) {
    plot.bucket_seconds *= 2;
    for (size_t k = 0; k < plot.lines.size(); ++k) {
        for (std::vector<plot_bucket>& segment : plot.lines[k].segments) {
            size_t kept = 0;
            for (const plot_bucket& unwidened : segment) {
                plot_bucket bucket = unwidened;
                // Floor division, so negative indices pair like positive ones: -2 and -1 both
                // become -1, and 2 and 3 become 1.
                bucket.index = floor_divided(bucket.index, 2);
                if (kept > 0 && segment[kept - 1].index == bucket.index)
                    merge_into(segment[kept - 1], bucket);
                else
                    segment[kept++] = bucket;
            }
            // Compacted in place: kept never passes the bucket being read, so no unread bucket is
            // overwritten.
            segment.resize(kept);
        }
    }
}

static size_t line_for(plot_lines& plot, const series_sample& sample) {
    if (sample.series >= plot.line_of_series.size())
        plot.line_of_series.resize(sample.series + 1, NOT_DRAWN);
    size_t& line = plot.line_of_series[sample.series];
    // A total's slot stays NOT_DRAWN unless totals_drawn is set, and add_plot_sample then drops
    // its samples.
    if (line == NOT_DRAWN && (!sample.total || plot.totals_drawn)) {
        line = plot.lines.size();
        plot.lines.emplace_back() = {sample.name, sample.pid, sample.total, {}, 0};
    }
    return line;
}

void add_plot_sample(plot_lines& plot, const series_sample& sample) {
    const size_t line = line_for(plot, sample);
    if (line == NOT_DRAWN)
        return;
    const uint64_t kilobytes = sample.private_kilobytes.value_or(sample.kilobytes);
    (sample.private_kilobytes ? plot.any_private : plot.any_working_set) = true;
    // The first sample sets earliest and latest outright, since both start at 0 and would
    // otherwise pull the span back to 0.
    plot.earliest = plot.any ? std::min(plot.earliest, sample.local_seconds) : sample.local_seconds;
    plot.latest = plot.any ? std::max(plot.latest, sample.local_seconds) : sample.local_seconds;
    plot.largest = std::max(plot.largest, kilobytes);
    plot.lines[line].peak = std::max(plot.lines[line].peak, kilobytes);
    plot.any = true;
    // A loop, as one sample can stretch the span by many widths. With a one-second width, a span
    // of 640 seconds doubles it to 2, and 1280 seconds doubles it to 4.
    while (plot.latest - plot.earliest >= MOST_BUCKETS * plot.bucket_seconds)
        widen_buckets(plot);

    std::vector<std::vector<plot_bucket>>& segments = plot.lines[line].segments;
    if (sample.starts_segment || segments.empty())
        segments.emplace_back();
    std::vector<plot_bucket>& segment = segments.back();
    const plot_point point{sample.local_seconds, kilobytes};
    // The new sample is a bucket of its own, all four points equal, so merging it takes the same
    // path as widening.
    const plot_bucket bucket{floor_divided(sample.local_seconds, plot.bucket_seconds), point, point, point, point};
    if (!segment.empty() && segment.back().index == bucket.index)
        merge_into(segment.back(), bucket);
    else
        segment.push_back(bucket);
}

static bool same_point(const plot_point& a, const plot_point& b) {
    return a.local_seconds == b.local_seconds && a.kilobytes == b.kilobytes;
}

std::vector<plot_point> segment_points(const std::vector<plot_bucket>& segment) {
    std::vector<plot_point> points;
    for (const plot_bucket& bucket : segment) {
        plot_point kept[] = {bucket.first, bucket.lowest, bucket.highest, bucket.last};
        // Sorted by time so that a bucket's points come out in order; stable, so equal times keep
        // the order first, lowest, highest, last.
        std::stable_sort(std::begin(kept), std::end(kept),
                         [](const plot_point& a, const plot_point& b) { return a.local_seconds < b.local_seconds; });
        for (const plot_point& point : kept)
            if (points.empty() || !same_point(points.back(), point))
                points.push_back(point);
    }
    return points;
}
