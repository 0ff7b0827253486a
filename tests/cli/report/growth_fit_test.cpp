// The growth fit and its verdict on known series: slope, r² and verdict.
#include "cli/report/growth_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// `count` samples every `step` seconds from `start`, sized by `size`.
struct segment_shape {
    double start;
    double step;
    int count;
    std::function<double(int)> size;
};

struct fit_case {
    const char* title;
    std::vector<segment_shape> segments;
    double kilobytes_per_hour;
    double r_squared;
    growth_verdict verdict;
};

void PrintTo(const fit_case& c, std::ostream* out) {
    *out << c.title;
}

growth_fit fitted(const std::vector<segment_shape>& shapes) {
    growth_sums sums;
    for (const segment_shape& shape : shapes) {
        segment_sums segment;
        for (int k = 0; k < shape.count; ++k)
            add_sample(segment, shape.start + k * shape.step, shape.size(k));
        add_segment(sums, segment);
    }
    return fit_growth(sums);
}

class GrowthFits : public testing::TestWithParam<fit_case> {};

TEST_P(GrowthFits, GiveTheKnownSlopeFitAndVerdict) {
    const growth_fit fit = fitted(GetParam().segments);
    EXPECT_NEAR(fit.kilobytes_per_hour, GetParam().kilobytes_per_hour,
                1e-6 * std::fabs(GetParam().kilobytes_per_hour) + 1e-9);
    if (std::isnan(GetParam().r_squared))
        EXPECT_TRUE(std::isnan(fit.r_squared)) << fit.r_squared;
    else
        EXPECT_NEAR(fit.r_squared, GetParam().r_squared, 1e-3);
    EXPECT_STREQ(verdict_name(judge_growth(fit)), verdict_name(GetParam().verdict));
}

const double HOUR = 3600;
// 2026-12-12 as the reader counts local time: large offsets lose nothing.
const double LATE = 1797069600;

const fit_case FIT_CASES[] = {
    {"MegabyteAMinute", {{0, 60, 60, [](int k) { return 50000 + 1024.0 * k; }}}, 61440, 1, growth_verdict::growing},
    {"Flat", {{0, 20, 100, [](int) { return 50000.0; }}}, 0, NOT_A_NUMBER, growth_verdict::steady},
    {"FlatWithPageNoise",
     {{0, 20, 100, [](int k) { return 50000.0 + (k % 2) * 4; }}},
     0.2160216,
     0.0003,
     growth_verdict::steady},
    {"NineSamplesAreTooFew",
     {{0, 60, 9, [](int k) { return 50000 + 1024.0 * k; }}},
     61440,
     1,
     growth_verdict::too_little_data},
    {"TenSamplesAreEnough", {{0, 60, 10, [](int k) { return 50000 + 1024.0 * k; }}}, 61440, 1, growth_verdict::growing},
    // 0.5 % of the mean an hour: a true line, but slower than the verdict's share.
    {"SlowerThanOnePercentAnHour",
     {{0, HOUR, 11, [](int k) { return 97500 + 500.0 * k; }}},
     500,
     1,
     growth_verdict::steady},
    {"OnePercentAnHour", {{0, HOUR, 11, [](int k) { return 95000 + 1000.0 * k; }}}, 1000, 1, growth_verdict::growing},
    // Fast for its size, but only 48 KB over all that was fitted: a few pages.
    {"RiseOfAFewPages", {{0, 60, 13, [](int k) { return 1000 + 4.0 * k; }}}, 240, 1, growth_verdict::steady},
    // Restarted twice, growing the same in each life: one slope, three levels.
    {"RestartsKeepTheirSlope",
     {{0, 60, 20, [](int k) { return 80000 + 100.0 * k; }},
      {1800, 60, 20, [](int k) { return 20000 + 100.0 * k; }},
      {3600, 60, 20, [](int k) { return 50000 + 100.0 * k; }}},
     6000,
     1,
     growth_verdict::growing},
    // Noisy around a steady rise: the slope holds, the fit is weaker.
    {"NoisyRise",
     {{0, 60, 120, [](int k) { return 50000 + 20.0 * k + (k % 2 ? 300 : -300); }}},
     1207.50052,
     0.844,
     growth_verdict::growing},
    {"NoiseHidesASmallRise",
     {{0, 60, 120, [](int k) { return 50000 + 2.0 * k + (k % 2 ? 300 : -300); }}},
     127.50052,
     0.057,
     growth_verdict::steady},
    {"Shrinking", {{0, 60, 60, [](int k) { return 90000 - 512.0 * k; }}}, -30720, 1, growth_verdict::steady},
    {"SegmentsOfOneSampleSayNothing",
     {{0, 60, 1, [](int) { return 1000.0; }}, {100, 60, 1, [](int) { return 9000.0; }}},
     0,
     NOT_A_NUMBER,
     growth_verdict::too_little_data},
    {"LateClockAndTerabytes",
     {{LATE, 1, 3600, [](int k) { return 1e9 + 5000.0 * k; }}},
     18e6,
     1,
     growth_verdict::growing},
};

INSTANTIATE_TEST_SUITE_P(GrowthFit, GrowthFits, testing::ValuesIn(FIT_CASES),
                         [](const testing::TestParamInfo<fit_case>& info) { return info.param.title; });

TEST(GrowthFit, CountsTheSamplesAndTheTimeFitted) {
    const growth_fit fit =
        fitted({{0, 60, 20, [](int k) { return 1000.0 + k; }}, {5000, 30, 11, [](int) { return 7.0; }}});
    EXPECT_EQ(fit.samples, 31);
    EXPECT_DOUBLE_EQ(fit.seconds, 19 * 60 + 10 * 30);
    EXPECT_NEAR(fit.mean_kilobytes, (20 * 1009.5 + 11 * 7.0) / 31, 1e-9);
}

}  // namespace
