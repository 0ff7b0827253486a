/*
 * Checks three helpers of the SVG plot. size_unit_for switches unit when the largest size in
 * kilobytes reaches 1024 and 1024 * 1024. group_by_process splits log records into one series per
 * name and pid, ordered by first appearance. svg_plot must draw a single record with a mark, an
 * escaped label of name and pid, and no nan or inf from a span of zero.
 */
#include "cli/svg_plot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct unit_case {
    uint64_t largest_kilobytes;
    const char* unit;
};

void PrintTo(const unit_case& c, std::ostream* out) {
    *out << c.largest_kilobytes << " kB";
}

class SizeUnits : public testing::TestWithParam<unit_case> {};

TEST_P(SizeUnits, AreTheLargestInWhichTheBiggestSizeIsAtLeastOne) {
    EXPECT_STREQ(size_unit_for(GetParam().largest_kilobytes).name, GetParam().unit);
}

const unit_case UNIT_CASES[] = {
    {0, "KB"}, {1023, "KB"}, {1024, "MB"}, {1024 * 1024 - 1, "MB"}, {1024 * 1024, "GB"}, {UINT64_MAX, "GB"},
};

INSTANTIATE_TEST_SUITE_P(SvgPlot, SizeUnits, testing::ValuesIn(UNIT_CASES));

TEST(SvgPlot, GroupsSamplesByNameAndPidInOrderOfFirstSight) {
    // The checks below read the third field as the pid and the fourth as kilobytes.
    const std::vector<log_record> records = {
        {0, "a", 2, 1}, {0, "b", 1, 1}, {1, "a", 2, 2}, {1, "c", 2, 3}, {2, "a", 2, 4},
    };
    const std::vector<plot_series> series = group_by_process(records);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].name, "a");
    EXPECT_EQ(series[0].samples.size(), 3u);
    EXPECT_EQ(series[0].samples[2]->kilobytes, 4u);
    EXPECT_EQ(series[1].name, "b");
    EXPECT_EQ(series[2].name, "c");  // a pid reused under another name is another process
    EXPECT_EQ(series[2].pid, 2u);
}

TEST(SvgPlot, OneMomentStillHasAnAxisAndAMark) {
    const std::vector<log_record> records = {{1000, "a&b", 7, 0}};
    const std::string svg = svg_plot(records);
    EXPECT_NE(svg.find("<circle"), std::string::npos);
    EXPECT_NE(svg.find("a&amp;b (7)"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

}  // namespace
