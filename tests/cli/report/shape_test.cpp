// The verdict on series of known shape, judged against the shape they were
// made with: leaks at fast and slow rates, under noise and restarting, and
// what only looks like a leak for a while (a step, a cache filling up, a
// sawtooth, noise).
#include "cli/report/shape.h"
#include "tests/support/memory_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Marks an unset window or an unseen growing verdict; -1 lies before the first sample, which is at
// second 0.
const long long NOT_JUDGED = -1;

// A time to stop and judge, and the shape expected there. Its seconds must equal some sample's
// seconds exactly, or the verdict is never reached.
struct judged_time {
    long long seconds;
    memory_shape shape;
};

struct shape_case {
    const char* title;
    memory_recipe recipe;
    // How long the series runs.
    long long seconds;
    // Each seed builds a fresh series from the same recipe, and every check below is repeated for
    // it.
    std::vector<uint32_t> seeds;
    // The verdict at given times.
    std::vector<judged_time> verdicts;
    // Judged every `judged_every` seconds from then on, it is never growing.
    long long never_growing_from = NOT_JUDGED;
    // Judged every `judged_every` seconds, it is growing at least once by then.
    long long growing_by = NOT_JUDGED;
    // Both windows are checked only at seconds that are a multiple of this, so it must not be
    // zero; with 10, seconds 600 and 610 are judged and 605 is not.
    long long judged_every = MINUTE;
};

void PrintTo(const shape_case& c, std::ostream* out) {
    *out << c.title;
}

bool judged_now(long long seconds, long long every) {
    return seconds % every == 0;
}

// True from never_growing_from, inclusive, to the end of the series.
bool never_growing_watched(const shape_case& c, long long seconds) {
    return c.never_growing_from != NOT_JUDGED && seconds >= c.never_growing_from && judged_now(seconds, c.judged_every);
}

// True from the start up to growing_by, inclusive. A growing verdict at a later asked time is
// still recorded and fails the bound on first_growing.
bool growing_by_watched(const shape_case& c, long long seconds) {
    return c.growing_by != NOT_JUDGED && seconds <= c.growing_by && judged_now(seconds, c.judged_every);
}

class KnownShapes : public testing::TestWithParam<shape_case> {};

// Each sample is added before it is judged, so a verdict at second t counts the sample at t.
// judge_shape runs only at asked times and at window times, and any of those runs may set
// first_growing.
TEST_P(KnownShapes, AreJudgedAsTheyWereMade) {
    const shape_case& c = GetParam();
    for (const uint32_t seed : c.seeds) {
        trend_series series;
        // Walks verdicts in list order, so they must be listed by rising time. A verdict that
        // matches no sample holds back every later one and fails the count after the loop.
        size_t next_verdict = 0;
        long long first_growing = NOT_JUDGED;
        for (const shaped_sample& sample : shaped_samples(c.recipe, c.seconds, seed)) {
            add_trend_sample(series, sample.seconds, sample.kilobytes, sample.starts_segment);
            const bool asked = next_verdict < c.verdicts.size() && c.verdicts[next_verdict].seconds == sample.seconds;
            if (!asked && !never_growing_watched(c, sample.seconds) && !growing_by_watched(c, sample.seconds))
                continue;
            const memory_shape shape = judge_shape(series).shape;
            const std::string when = "seed " + std::to_string(seed) + " at " + std::to_string(sample.seconds) + " s";
            if (asked) {
                // Compared by name so that a mismatch prints both shapes readably.
                EXPECT_STREQ(shape_name(shape), shape_name(c.verdicts[next_verdict].shape)) << when;
                ++next_verdict;
            }
            if (never_growing_watched(c, sample.seconds)) {
                EXPECT_NE(shape, memory_shape::growing) << when;
            }
            // Recorded at any judged time, asked or watched, so the earliest growing verdict
            // counts wherever it comes from.
            if (shape == memory_shape::growing && first_growing == NOT_JUDGED)
                first_growing = sample.seconds;
        }
        EXPECT_EQ(next_verdict, c.verdicts.size()) << "a verdict was asked for at a time no sample has";
        // A leak must be seen growing at least once, and first by growing_by. A case with
        // growing_by set that never grows fails the first check.
        if (c.growing_by != NOT_JUDGED) {
            EXPECT_NE(first_growing, NOT_JUDGED) << "seed " << seed;
            EXPECT_LE(first_growing, c.growing_by) << "seed " << seed;
        }
    }
}

// base_megabytes * MEGABYTE gives kilobytes, the unit of recipe.base_kilobytes. The third field is
// the sampling step: 1 here, and 5 in the every-5-seconds case.
memory_recipe every_second(double base_megabytes, memory_shape_function shape) {
    return {base_megabytes * MEGABYTE, std::move(shape), 1};
}

// Fields go by position: title, recipe, length, seeds, verdicts, then never_growing_from,
// growing_by and judged_every, which keep their defaults when left off. In the step case, 0,
// NOT_JUDGED, 10 means never growing at any multiple of 10 s from the start. With a sample each
// second from second 0, second 8 holds the ninth sample and second 9 the tenth, hence the too-few
// case's two times.
const shape_case SHAPE_CASES[] = {
    {"LeakOf20MegabytesAMinute",
     every_second(50, leak(20 * MEGABYTE * 60)),
     20 * MINUTE,
     {1},
     {{1 * MINUTE, memory_shape::growing}, {20 * MINUTE, memory_shape::growing}}},
    {"LeakOf2MegabytesAMinute",
     every_second(50, leak(2 * MEGABYTE * 60)),
     20 * MINUTE,
     {1},
     {{20 * MINUTE, memory_shape::growing}}},
    // A fast leak whose pages come in a little early or late for a while:
    // residuals small beside the rise, but each like the one before.
    {"LeakOf2MegabytesASecondWhosePagesWander",
     {50 * MEGABYTE, leak(2 * MEGABYTE * HOUR), 1, 0, noise_kind::wandering, 16, MINUTE},
     20,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
     {{19, memory_shape::growing}}},
    {"NineSamplesAreTooFewTenAreEnough",
     every_second(50, leak(20 * MEGABYTE * 60)),
     20,
     {1},
     {{8, memory_shape::too_little_data}, {9, memory_shape::growing}}},
    {"FlatUse", every_second(50, flat_use()), 20 * MINUTE, {1}, {{20 * MINUTE, memory_shape::steady}}, 0},
    {"StepOf200MegabytesAtMinute10",
     every_second(50, one_step(200 * MEGABYTE, 10 * MINUTE)),
     20 * MINUTE,
     {1},
     {{5 * MINUTE, memory_shape::steady}, {20 * MINUTE, memory_shape::step}},
     0,
     NOT_JUDGED,
     10},
    {"FallOf100MegabytesOnce",
     under_noise(150, one_step(-100 * MEGABYTE, 10 * MINUTE), 1),
     20 * MINUTE,
     {1, 2},
     {{20 * MINUTE, memory_shape::step}},
     0},
    {"CacheOf150MegabytesFilledIn3Minutes",
     every_second(50, filling(150 * MEGABYTE, 0, 3 * MINUTE)),
     20 * MINUTE,
     {1},
     {{20 * MINUTE, memory_shape::levelling_off}},
     5 * MINUTE,
     NOT_JUDGED,
     10},
    {"FileOf400MegabytesReadInThroughAMappingOver10Minutes",
     every_second(50, filling(400 * MEGABYTE, 30, 10 * MINUTE)),
     30 * MINUTE,
     {1},
     {{30 * MINUTE, memory_shape::levelling_off}}},
    {"SawtoothOf50MegabytesAMinute",
     every_second(50, sawtooth(50 * MEGABYTE, MINUTE, MINUTE)),
     20 * MINUTE,
     {1},
     {{90, memory_shape::too_early_to_tell},
      {6 * MINUTE, memory_shape::sawtooth},
      {20 * MINUTE, memory_shape::sawtooth}},
     MINUTE,
     NOT_JUDGED,
     5},
    // A dozen samples a period: the drops are sharp against the rises.
    {"SawtoothOf50MegabytesAMinuteSampledEvery5Seconds",
     {50 * MEGABYTE, sawtooth(50 * MEGABYTE, MINUTE, MINUTE), 5},
     20 * MINUTE,
     {1},
     {{6 * MINUTE, memory_shape::sawtooth}, {20 * MINUTE, memory_shape::sawtooth}},
     MINUTE,
     NOT_JUDGED,
     5},
    {"LeakOf10MegabytesAMinuteInsideASawtooth",
     every_second(50, sawtooth(50 * MEGABYTE, MINUTE, MINUTE, 10 * MEGABYTE * 60)),
     20 * MINUTE,
     {1},
     {{20 * MINUTE, memory_shape::growing}}},
    {"LeakOf10MegabytesAMinuteRestartingEvery4Minutes",
     {50 * MEGABYTE, leak(10 * MEGABYTE * 60), 1, 4 * MINUTE},
     20 * MINUTE,
     {1},
     {{20 * MINUTE, memory_shape::growing}}},
    {"CacheOf100MegabytesFilledInEveryRunOf4Minutes",
     {50 * MEGABYTE, filling(100 * MEGABYTE, 0, MINUTE), 1, 4 * MINUTE},
     20 * MINUTE,
     {1},
     {{20 * MINUTE, memory_shape::levelling_off}},
     5 * MINUTE},
    {"LeakOf2MegabytesAMinuteUnderNoise",
     under_noise(50, leak(2 * MEGABYTE * 60), 1),
     6 * MINUTE,
     {1, 2, 3, 4, 5},
     {{6 * MINUTE, memory_shape::growing}}},
    {"LeakOf1MegabyteAnHourUnderNoiseAtABaseOf50Megabytes",
     under_noise(50, leak(MEGABYTE), 20),
     3 * HOUR,
     {1, 2, 3, 4, 5},
     {},
     NOT_JUDGED,
     3 * HOUR,
     5 * MINUTE},
    {"LeakOf1MegabyteAnHourUnderNoiseAtABaseOf200Megabytes",
     under_noise(200, leak(MEGABYTE), 20),
     3 * HOUR,
     {6, 7, 8, 9, 10},
     {},
     NOT_JUDGED,
     3 * HOUR,
     5 * MINUTE},
    {"FlatUnderNoiseForADay",
     under_noise(200, flat_use(), 20),
     DAY,
     {1, 2, 3},
     {{DAY, memory_shape::steady}},
     0,
     NOT_JUDGED,
     5 * MINUTE},
    {"FlatUnderNoiseWanderingOverMinutesForADay",
     {200 * MEGABYTE, flat_use(), 20, 0, noise_kind::wandering, 5 * MEGABYTE, 5 * MINUTE},
     DAY,
     {1, 2, 3},
     {},
     0,
     NOT_JUDGED,
     5 * MINUTE},
    {"DailySawtoothOf300MegabytesOverThreeDays",
     under_noise(200, sawtooth(300 * MEGABYTE, DAY, 6 * HOUR), 20),
     3 * DAY,
     {1, 2},
     {{3 * DAY, memory_shape::sawtooth}},
     6 * HOUR,
     NOT_JUDGED,
     10 * MINUTE},
};

// Titles become test names, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shape, KnownShapes, testing::ValuesIn(SHAPE_CASES),
                         [](const testing::TestParamInfo<shape_case>& info) { return info.param.title; });

// A segment of one sample gives no slope and no spread: samples seen once
// now and then (a name that a short job takes now and again) before a run
// of a series change nothing of its verdict.
struct lone_case {
    const char* title;
    memory_recipe recipe;
    long long seconds;
    // The verdict expected both with and without the lone samples in front.
    memory_shape shape;
};

void PrintTo(const lone_case& c, std::ostream* out) {
    *out << c.title;
}

class LoneSamples : public testing::TestWithParam<lone_case> {};

// Runs once with no lone samples and once with 100. The lone samples sit at the base level, 10
// minutes apart from second 0, and each is marked as starting its own segment. The shaped series
// is then shifted to start 10 minutes after the last of them.
TEST_P(LoneSamples, ChangeNothingOfTheVerdict) {
    const lone_case& c = GetParam();
    for (const int lone : {0, 100}) {
        trend_series series;
        for (long long k = 0; k < lone; ++k)
            add_trend_sample(series, k * 10 * MINUTE, c.recipe.base_kilobytes, true);
        for (const shaped_sample& sample : shaped_samples(c.recipe, c.seconds, 1))
            add_trend_sample(series, lone * 10 * MINUTE + sample.seconds, sample.kilobytes, sample.seconds == 0);
        EXPECT_STREQ(shape_name(judge_shape(series).shape), shape_name(c.shape)) << lone << " lone samples";
    }
}

// The too-few case must stay too_little_data even after 100 lone samples, so they must add nothing
// to the count that decides it.
const lone_case LONE_CASES[] = {
    {"NineSamplesAreTooFew", every_second(50, leak(20 * MEGABYTE * 60)), 8, memory_shape::too_little_data},
    {"LeakOf1MegabyteAMinuteUnderNoiseFor10Minutes", under_noise(50, leak(MEGABYTE * 60), 5), 10 * MINUTE,
     memory_shape::growing},
};

INSTANTIATE_TEST_SUITE_P(Shape, LoneSamples, testing::ValuesIn(LONE_CASES),
                         [](const testing::TestParamInfo<lone_case>& info) { return info.param.title; });

}  // namespace
