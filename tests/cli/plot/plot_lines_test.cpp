// The picture's lines: every sample of a short log, and a bounded number of
// points that keeps the peaks of a long one.
#include "cli/plot/plot_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string NAME = "app";

series_sample sample(size_t series, long long seconds, uint64_t kilobytes, bool starts, bool total = false) {
    return {series, NAME, total ? 0u : 7u, total, 1, seconds, kilobytes, 0, starts};
}

std::vector<long long> times_of(const std::vector<plot_point>& points) {
    std::vector<long long> times;
    for (const plot_point& point : points)
        times.push_back(point.local_seconds);
    return times;
}

TEST(PlotLines, KeepEverySampleOfAShortLogInItsSegment) {
    plot_lines plot;
    for (long long t : {0, 20, 40})
        add_plot_sample(plot, sample(0, t, 100 + t, t == 0));
    for (long long t : {200, 220})
        add_plot_sample(plot, sample(0, t, 50, t == 200));
    ASSERT_EQ(plot.lines.size(), 1u);
    ASSERT_EQ(plot.lines[0].segments.size(), 2u);
    EXPECT_EQ(times_of(segment_points(plot.lines[0].segments[0])), (std::vector<long long>{0, 20, 40}));
    EXPECT_EQ(times_of(segment_points(plot.lines[0].segments[1])), (std::vector<long long>{200, 220}));
    EXPECT_EQ(plot.earliest, 0);
    EXPECT_EQ(plot.latest, 220);
    EXPECT_EQ(plot.largest, 140u);
}

TEST(PlotLines, DrawTotalsOnlyWhenAsked) {
    for (bool totals : {false, true}) {
        plot_lines plot;
        plot.totals_drawn = totals;
        add_plot_sample(plot, sample(0, 0, 10, true));
        add_plot_sample(plot, sample(1, 0, 10, true, true));
        ASSERT_EQ(plot.lines.size(), totals ? 2u : 1u);
        EXPECT_FALSE(plot.lines[0].total);
        EXPECT_EQ(plot.lines[plot.lines.size() - 1].total, totals);
    }
}

// What the thinning keeps of the samples, worked out from all of them at
// the final width: in each bucket its first, its lowest, its highest and its
// last sample (the earliest of equals), each once, in time order.
std::vector<plot_point> kept_of_every_bucket(const std::vector<plot_point>& samples, long long bucket_seconds) {
    std::vector<plot_point> kept;
    size_t begin = 0;
    while (begin < samples.size()) {
        const long long bucket = samples[begin].local_seconds / bucket_seconds;
        size_t end = begin;
        size_t lowest = begin;
        size_t highest = begin;
        for (; end < samples.size() && samples[end].local_seconds / bucket_seconds == bucket; ++end) {
            lowest = samples[end].kilobytes < samples[lowest].kilobytes ? end : lowest;
            highest = samples[end].kilobytes > samples[highest].kilobytes ? end : highest;
        }
        std::vector<size_t> chosen = {begin, lowest, highest, end - 1};
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        for (const size_t k : chosen)
            kept.push_back(samples[k]);
        begin = end;
    }
    return kept;
}

// A day at one sample a second that jumps about within every bucket, so
// that no bucket's lowest, highest or last sample is its first, and one
// spike: each bucket keeps the four that draw the same pixels as all of them.
TEST(PlotLines, BoundTheirPointsAndKeepTheExtremes) {
    plot_lines plot;
    const long long day = 86400;
    std::vector<plot_point> samples;
    for (long long t = 0; t < day; ++t) {
        // 1009 is prime: no value repeats within 1009 seconds.
        samples.push_back({t, t == 50000 ? 99999u : uint64_t(1000 + t * 7919 % 1009)});
        add_plot_sample(plot, sample(0, t, samples.back().kilobytes, t == 0));
    }
    ASSERT_EQ(plot.lines[0].segments.size(), 1u);
    const std::vector<plot_point> points = segment_points(plot.lines[0].segments[0]);
    EXPECT_LE(points.size(), static_cast<size_t>(4 * (MOST_BUCKETS + 1)));
    const std::vector<plot_point> expected = kept_of_every_bucket(samples, plot.bucket_seconds);
    for (size_t k = 0; k < std::min(points.size(), expected.size()); ++k) {
        ASSERT_EQ(points[k].local_seconds, expected[k].local_seconds) << "point " << k;
        ASSERT_EQ(points[k].kilobytes, expected[k].kilobytes) << "point " << k;
    }
    EXPECT_EQ(points.size(), expected.size());
}

// A single sample far away in time widens the buckets of every line drawn
// before it.
TEST(PlotLines, WidenEarlierLinesWhenTheSpanGrows) {
    plot_lines plot;
    for (long long t = 0; t < 1000; ++t)
        add_plot_sample(plot, sample(0, t, 100 + t, t == 0));
    add_plot_sample(plot, sample(1, 1000000000, 5, true));
    EXPECT_LE(segment_points(plot.lines[0].segments[0]).size(), 8u);
    EXPECT_EQ(segment_points(plot.lines[1].segments[0]).size(), 1u);
}

}  // namespace
