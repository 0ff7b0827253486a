// The trend of a series: its rate is the least-squares slope of every
// sample with a level for each segment, however its buckets were widened
// or its segments folded away; its memory stays bounded; and its bound holds
// the true rate of series made with a known one.
#include "cli/report/trend.h"
#include "tests/support/memory_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct slope_case {
    const char* title;
    std::vector<shaped_sample> samples;
};

void PrintTo(const slope_case& c, std::ostream* out) {
    *out << c.title;
}

// The slope fitted to the samples themselves, a segment starting where one
// is marked or where time steps back, two passes in long double; and how
// many samples it was fitted to: those of segments of more than one.
long double brute_force_slope(const std::vector<shaped_sample>& samples, long& fitted) {
    long double seconds_squares = 0;
    long double cross_products = 0;
    fitted = 0;
    size_t begin = 0;
    while (begin < samples.size()) {
        size_t end = begin + 1;
        while (end < samples.size() && !samples[end].starts_segment && samples[end].seconds >= samples[end - 1].seconds)
            ++end;
        fitted += end - begin > 1 ? long(end - begin) : 0;
        long double mean_seconds = 0;
        long double mean_kilobytes = 0;
        for (size_t k = begin; k < end; ++k) {
            mean_seconds += samples[k].seconds;
            mean_kilobytes += samples[k].kilobytes;
        }
        mean_seconds /= end - begin;
        mean_kilobytes /= end - begin;
        for (size_t k = begin; k < end; ++k) {
            seconds_squares += (samples[k].seconds - mean_seconds) * (samples[k].seconds - mean_seconds);
            cross_products += (samples[k].seconds - mean_seconds) * (samples[k].kilobytes - mean_kilobytes);
        }
        begin = end;
    }
    return cross_products / seconds_squares;
}

class Slopes : public testing::TestWithParam<slope_case> {};

TEST_P(Slopes, AreTheLeastSquaresSlopeOfEverySampleInBoundedMemory) {
    const std::vector<shaped_sample>& samples = GetParam().samples;
    trend_series series;
    for (const shaped_sample& sample : samples) {
        add_trend_sample(series, sample.seconds, sample.kilobytes, sample.starts_segment);
        ASSERT_LE(series.buckets.size(), MOST_TREND_BUCKETS) << "at " << sample.seconds << " s";
    }
    const trend_fit fit = fit_trend(series);
    long fitted = 0;
    const double expected = double(brute_force_slope(samples, fitted) * HOUR);
    EXPECT_NEAR(fit.kilobytes_per_hour, expected, 1e-9 * (std::fabs(expected) + MEGABYTE));
    EXPECT_EQ(fit.samples, fitted);
}

std::vector<shaped_sample> clock_set_back() {
    std::vector<shaped_sample> samples;
    for (long long k = 0; k <= 600; ++k)
        samples.push_back({k, 50 * MEGABYTE + 100.0 * k, false});
    // Set back by five minutes, at a level of its own: a new segment though
    // nothing marks it.
    for (long long k = 301; k <= 900; ++k)
        samples.push_back({k, 80 * MEGABYTE + 100.0 * k, false});
    return samples;
}

const slope_case SLOPE_CASES[] = {
    {"ThreeDaysUnderNoise",
     shaped_samples({50 * MEGABYTE, leak(MEGABYTE), 20, 0, noise_kind::uniform, 5 * MEGABYTE}, 3 * DAY, 1)},
    {"RestartingEveryFourMinutesForADay",
     shaped_samples({50 * MEGABYTE, leak(600 * MEGABYTE), 20, 4 * MINUTE, noise_kind::uniform, 5 * MEGABYTE}, DAY, 2)},
    {"ASawtoothEverySecondForADay", shaped_samples({50 * MEGABYTE, sawtooth(50 * MEGABYTE, 61, 30), 1}, DAY, 3)},
    {"ClockSetBack", clock_set_back()},
};

INSTANTIATE_TEST_SUITE_P(Trend, Slopes, testing::ValuesIn(SLOPE_CASES),
                         [](const testing::TestParamInfo<slope_case>& info) { return info.param.title; });

struct bound_case {
    const char* title;
    memory_recipe recipe;
    double kilobytes_an_hour;
};

void PrintTo(const bound_case& c, std::ostream* out) {
    *out << c.title;
}

class Bounds : public testing::TestWithParam<bound_case> {};

TEST_P(Bounds, HoldTheTrueRateWheneverJudged) {
    const bound_case& c = GetParam();
    for (const uint32_t seed : {1u, 2u, 3u}) {
        trend_series series;
        for (const shaped_sample& sample : shaped_samples(c.recipe, DAY, seed)) {
            add_trend_sample(series, sample.seconds, sample.kilobytes, sample.starts_segment);
            if (sample.seconds % (10 * MINUTE) != 0)
                continue;
            const trend_fit fit = fit_trend(series);
            EXPECT_LE(fit.lowest_kilobytes_per_hour, c.kilobytes_an_hour)
                << "seed " << seed << " at " << sample.seconds;
            EXPECT_GE(fit.highest_kilobytes_per_hour, c.kilobytes_an_hour)
                << "seed " << seed << " at " << sample.seconds;
        }
    }
}

const bound_case BOUND_CASES[] = {
    {"LeakUnderNoise", {50 * MEGABYTE, leak(MEGABYTE), 20, 0, noise_kind::uniform, 5 * MEGABYTE}, MEGABYTE},
    {"LeakUnderNoiseThatWanders",
     {50 * MEGABYTE, leak(5 * MEGABYTE), 20, 0, noise_kind::wandering, 5 * MEGABYTE, 5 * MINUTE},
     5 * MEGABYTE},
    {"FlatUnderNoiseThatWanders",
     {50 * MEGABYTE, flat_use(), 20, 0, noise_kind::wandering, 5 * MEGABYTE, 5 * MINUTE},
     0},
};

INSTANTIATE_TEST_SUITE_P(Trend, Bounds, testing::ValuesIn(BOUND_CASES),
                         [](const testing::TestParamInfo<bound_case>& info) { return info.param.title; });

}  // namespace
