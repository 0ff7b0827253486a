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
        EXPECT_FALSE(plot.lines.front().total);
        EXPECT_EQ(plot.lines.back().total, totals);
    }
}

// A day at one sample a second, a sawtooth with one spike: at most four
// points a bucket, the spike and the lowest value kept.
TEST(PlotLines, BoundTheirPointsAndKeepTheExtremes) {
    plot_lines plot;
    const long long day = 86400;
    for (long long t = 0; t < day; ++t)
        add_plot_sample(plot, sample(0, t, t == 50000 ? 9999 : 100 + t % 600, t == 0));
    ASSERT_EQ(plot.lines[0].segments.size(), 1u);
    const std::vector<plot_point> points = segment_points(plot.lines[0].segments[0]);
    EXPECT_LE(points.size(), static_cast<size_t>(4 * (MOST_BUCKETS + 1)));
    EXPECT_GT(points.size(), static_cast<size_t>(MOST_BUCKETS));
    const auto [lowest, highest] =
        std::minmax_element(points.begin(), points.end(),
                            [](const plot_point& a, const plot_point& b) { return a.kilobytes < b.kilobytes; });
    EXPECT_EQ(highest->kilobytes, 9999u);
    EXPECT_EQ(highest->local_seconds, 50000);
    EXPECT_EQ(lowest->kilobytes, 100u);
    EXPECT_EQ(points.front().local_seconds, 0);
    EXPECT_EQ(points.back().local_seconds, day - 1);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), [](const plot_point& a, const plot_point& b) {
        return a.local_seconds < b.local_seconds;
    }));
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
