// How early the verdict says "growing", and how often it says so wrongly,
// on series of known shape judged after every sample:
//   - a 1 MB/h leak under ±5 MB of noise sampled every 20 s, at a base of
//     50 MB and of 200 MB: the time to the first "growing" against the time
//     a plain slope test on independent samples would need at the same
//     level (the limit: right for independent noise, as this is);
//   - flat noise for 24 hours, independent and wandering, and a daily
//     sawtooth for three days from its first drop: every "growing" is a
//     false alarm. The closest approach is the largest share of its bound
//     that the whole line's rate reached (growing needs more than 1): for
//     the sawtooth, the shape rules are what keeps it from growing;
//   - the verdicts at the times the shapes were first reported, with no
//     warm-up and with the samples of each segment's first minute, or
//     first five, left out.
//   verdict_delay [SEEDS]
#include "cli/report/shape.h"
#include "tests/support/memory_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

static const uint32_t DEFAULT_SEEDS = 20;
static const double NOISE = 5 * MEGABYTE;
static const long long SLOW_INTERVAL = 20;

// The first time the least-squares slope of all samples so far is above zero
// at the strict level, its error taken from the samples' own spread as if
// they were independent: what no honest test on these samples can beat.
static long long plain_test_time(const std::vector<shaped_sample>& samples, double normal_critical) {
    double n = 0, mean_t = 0, mean_y = 0, stt = 0, sty = 0, syy = 0;
    for (const shaped_sample& sample : samples) {
        const double t = double(sample.seconds);
        ++n;
        const double dt = t - mean_t;
        const double dy = sample.kilobytes - mean_y;
        mean_t += dt / n;
        mean_y += dy / n;
        stt += dt * (t - mean_t);
        sty += dt * (sample.kilobytes - mean_y);
        syy += dy * (sample.kilobytes - mean_y);
        if (n < 3 || stt <= 0)
            continue;
        const double slope = sty / stt;
        const double error = std::sqrt(std::max(0.0, syy - slope * sty) / (n - 2) / stt);
        if (slope > normal_critical * error)
            return sample.seconds;
    }
    return -1;
}

// The normal distribution's critical value at a tail: a plain test has as
// many degrees of freedom as samples.
static double normal_critical_value(double tail) {
    double low = 0, high = 40;
    while (high - low > 1e-9) {
        const double middle = (low + high) / 2;
        (std::erfc(middle / std::sqrt(2.0)) / 2 > tail ? low : high) = middle;
    }
    return low;
}

struct judged_run {
    long long first_growing = -1;
    long long last_not_growing = -1;
    long growing_verdicts = 0;
    long verdicts = 0;
    double closest_approach = 0;
    std::map<std::string, long> shapes;
};

static judged_run judge_every_sample(const std::vector<shaped_sample>& samples, long long judged_from) {
    judged_run run;
    trend_series series;
    for (const shaped_sample& sample : samples) {
        add_trend_sample(series, sample.seconds, sample.kilobytes, sample.starts_segment);
        if (sample.seconds < judged_from)
            continue;
        const shape_verdict verdict = judge_shape(series);
        ++run.verdicts;
        ++run.shapes[shape_name(verdict.shape)];
        if (verdict.shape == memory_shape::growing) {
            ++run.growing_verdicts;
            if (run.first_growing < 0)
                run.first_growing = sample.seconds;
        } else {
            run.last_not_growing = sample.seconds;
        }
        const double reach = verdict.fit.kilobytes_per_hour - verdict.fit.lowest_kilobytes_per_hour;
        if (std::isfinite(reach) && reach > 0)
            run.closest_approach = std::max(run.closest_approach, verdict.fit.kilobytes_per_hour / reach);
    }
    return run;
}

static double hours(long long seconds) {
    return double(seconds) / HOUR;
}

static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

static double latest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

static void measure_slow_leak(double base_megabytes, uint32_t seeds, double normal_critical) {
    const memory_recipe recipe{base_megabytes * MEGABYTE, leak(MEGABYTE), SLOW_INTERVAL, 0, noise_kind::uniform, NOISE};
    std::vector<double> first_hours, settled_hours, limit_hours;
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        const std::vector<shaped_sample> samples = shaped_samples(recipe, DAY, seed);
        const judged_run run = judge_every_sample(samples, 0);
        first_hours.push_back(run.first_growing < 0 ? INFINITY : hours(run.first_growing));
        settled_hours.push_back(hours(run.last_not_growing + SLOW_INTERVAL));
        limit_hours.push_back(hours(plain_test_time(samples, normal_critical)));
    }
    std::printf("1 MB/h leak, ±5 MB, every 20 s, base %.0f MB, %u runs (median, latest):\n"
                "  first growing %.2f h, %.2f h; growing at every sample from %.2f h, %.2f h;\n"
                "  a plain slope test on independent samples %.2f h, %.2f h\n",
                base_megabytes, seeds, median(first_hours), latest(first_hours), median(settled_hours),
                latest(settled_hours), median(limit_hours), latest(limit_hours));
}

static void measure_false_alarms(const char* title, const memory_recipe& recipe, long long seconds,
                                 long long judged_from, uint32_t seeds) {
    long alarms = 0, verdicts = 0, runs_alarmed = 0;
    double closest = 0;
    std::map<std::string, long> shapes;
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        const judged_run run = judge_every_sample(shaped_samples(recipe, seconds, seed), judged_from);
        alarms += run.growing_verdicts;
        verdicts += run.verdicts;
        runs_alarmed += run.growing_verdicts > 0;
        closest = std::max(closest, run.closest_approach);
        for (const auto& [shape, count] : run.shapes)
            shapes[shape] += count;
    }
    std::printf("%s, %u runs:\n  %ld growing of %ld verdicts, in %ld runs; closest approach %.2f of the bound;\n ",
                title, seeds, alarms, verdicts, runs_alarmed, closest);
    for (const auto& [shape, count] : shapes)
        std::printf(" %s %ld", shape.c_str(), count);
    std::printf("\n");
}

struct reported_shape {
    const char* title;
    memory_recipe recipe;
    std::vector<long long> judged_at;
};

// The verdict when only the samples `warm_up` seconds or more into their
// run are taken, as a report does with its warm-up.
static std::string verdict_after_warm_up(const memory_recipe& recipe, long long seconds, long long warm_up) {
    trend_series series;
    long long run_start = 0;
    bool run_taken = false;
    for (const shaped_sample& sample : shaped_samples(recipe, seconds, 1)) {
        if (sample.starts_segment || sample.seconds == 0) {
            run_start = sample.seconds;
            run_taken = false;
        }
        if (sample.seconds - run_start < warm_up)
            continue;
        add_trend_sample(series, sample.seconds, sample.kilobytes, !run_taken);
        run_taken = true;
    }
    return shape_name(judge_shape(series).shape);
}

static void show_warm_ups() {
    const double mb = MEGABYTE;
    const reported_shape shapes[] = {
        {"leak 20 MB/min", {50 * mb, leak(20 * mb * 60), 1}, {20 * 60}},
        {"leak 2 MB/min", {50 * mb, leak(2 * mb * 60), 1}, {20 * 60}},
        {"200 MB step at minute 10", {50 * mb, one_step(200 * mb, 600), 1}, {5 * 60, 20 * 60}},
        {"150 MB cache filled in 3 min", {50 * mb, filling(150 * mb, 0, 180), 1}, {20 * 60}},
        {"sawtooth +50 MB a minute", {50 * mb, sawtooth(50 * mb, 60, 60), 1}, {6 * 60, 20 * 60}},
        {"400 MB file read in over 10 min", {50 * mb, filling(400 * mb, 30, 600), 1}, {20 * 60}},
        {"leak 10 MB/min, restarts every 4 min", {50 * mb, leak(10 * mb * 60), 1, 240}, {20 * 60}},
        {"leak 2 MB/min under 5 MB of noise",
         {50 * mb, leak(2 * mb * 60), 1, 0, noise_kind::uniform, NOISE},
         {6 * 60, 10 * 60}},
    };
    std::printf("\nverdicts with a warm-up of 0 / 1 min / 5 min:\n");
    for (const reported_shape& shape : shapes)
        for (const long long seconds : shape.judged_at)
            std::printf("  %-38s at %2lld min: %s / %s / %s\n", shape.title, seconds / 60,
                        verdict_after_warm_up(shape.recipe, seconds, 0).c_str(),
                        verdict_after_warm_up(shape.recipe, seconds, 60).c_str(),
                        verdict_after_warm_up(shape.recipe, seconds, 300).c_str());
}

int main(int argc, char** argv) {
    const uint32_t seeds = argc > 1 ? uint32_t(std::atoi(argv[1])) : DEFAULT_SEEDS;
    if (seeds < 1) {
        std::fputs("usage: verdict_delay [SEEDS]\n", stderr);
        return 2;
    }
    const double normal_critical = normal_critical_value(STRICT_TAIL);
    show_warm_ups();
    measure_slow_leak(50, seeds, normal_critical);
    measure_slow_leak(200, seeds, normal_critical);
    measure_false_alarms("flat, ±5 MB independent, every 20 s, 24 h",
                         {200 * MEGABYTE, flat_use(), SLOW_INTERVAL, 0, noise_kind::uniform, NOISE}, DAY, 0, seeds);
    measure_false_alarms("flat, 5 MB wandering with a memory of 5 min, every 20 s, 24 h",
                         {200 * MEGABYTE, flat_use(), SLOW_INTERVAL, 0, noise_kind::wandering, NOISE, 300}, DAY, 0,
                         seeds);
    measure_false_alarms("flat, 5 MB wandering with a memory of 30 min, every 20 s, 24 h",
                         {200 * MEGABYTE, flat_use(), SLOW_INTERVAL, 0, noise_kind::wandering, NOISE, 1800}, DAY, 0,
                         seeds);
    measure_false_alarms("the same, judged from 4 h on",
                         {200 * MEGABYTE, flat_use(), SLOW_INTERVAL, 0, noise_kind::wandering, NOISE, 1800}, DAY,
                         4 * HOUR, seeds);
    measure_false_alarms(
        "daily sawtooth of 300 MB, ±5 MB, every 20 s, 3 days, from its first drop at 6 h",
        {200 * MEGABYTE, sawtooth(300 * MEGABYTE, DAY, 6 * HOUR), SLOW_INTERVAL, 0, noise_kind::uniform, NOISE},
        3 * DAY, 6 * HOUR, seeds);
    return 0;
}
