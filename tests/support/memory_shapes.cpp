/*
 * Makes working-set series of a known shape. Each shape function is a closure that gives kilobytes
 * above the base for a time since the run began. shaped_samples steps through time by the recipe's
 * interval and folds each time into the current run. It then adds the base, the shape, and the
 * uniform or wandering noise drawn from a seeded engine, and rounds the result to whole pages.
 */
#include "tests/support/memory_shapes.h"

#include <cmath>
#include <random>

static const double PAGE_KILOBYTES = 4;
static const double TWO_PI = 6.283185307179586;
static const double TWO_TO_THE_32 = 4294967296.0;

memory_shape_function flat_use() {
    return [](double) { return 0.0; };
}

memory_shape_function leak(double kilobytes_an_hour) {
    return [=](double seconds) { return kilobytes_an_hour * seconds / HOUR; };
}

memory_shape_function one_step(double kilobytes, double at_seconds) {
    return [=](double seconds) { return seconds >= at_seconds ? kilobytes : 0.0; };
}

memory_shape_function filling(double kilobytes, double from_seconds, double fill_seconds) {
    return [=](double seconds) {
        const double share = (seconds - from_seconds) / fill_seconds;
        return kilobytes * std::fmin(1.0, std::fmax(0.0, share));
    };
}

memory_shape_function sawtooth(double kilobytes, double period_seconds, double first_drop_seconds,
                               double floor_kilobytes_an_hour) {
    return [=](double seconds) {
        // Shifting by one period puts the drop at first_drop_seconds: with a period of 600 and a
        // first drop at 100, t=99 gives 599 (the top) and t=100 gives 0.
        const double phase = seconds - first_drop_seconds + period_seconds;
        const double into_period = phase - period_seconds * std::floor(phase / period_seconds);
        return kilobytes * into_period / period_seconds + floor_kilobytes_an_hour * seconds / HOUR;
    };
}

// The library's distributions differ between standard libraries; the
// engine does not, so the draws are made from its bits here.
struct noise_source {
    std::mt19937 engine;
    // The half-step keeps every draw strictly inside (0, 1), so normal() never takes the log of
    // zero.
    double uniform() { return (double(engine()) + 0.5) / TWO_TO_THE_32; }
    // Box–Muller: two uniform draws give one standard normal draw.
    double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(TWO_PI * uniform()); }
};

std::vector<shaped_sample> shaped_samples(const memory_recipe& recipe, long long seconds, uint32_t seed) {
    noise_source noise{std::mt19937(seed)};
    // The share of the last noise kept per step: with an interval of 60 and noise_seconds of 60 it
    // is about 0.37. When noise_seconds is 0, the fmax guard makes it 0, so each sample's noise is
    // new.
    const double memory = std::exp(-double(recipe.interval_seconds) / std::fmax(recipe.noise_seconds, 1e-9));
    double wandering = recipe.noise_kilobytes * noise.normal();
    std::vector<shaped_sample> samples;
    long long previous_run = 0;
    for (long long time = 0; time <= seconds; time += recipe.interval_seconds) {
        // With run_seconds 0 every time falls in run 0, so there is only one segment.
        const long long run = recipe.run_seconds > 0 ? time / recipe.run_seconds : 0;
        const long long run_time = time - run * recipe.run_seconds;
        double kilobytes = recipe.base_kilobytes + recipe.shape(double(run_time));
        if (recipe.noise == noise_kind::uniform)
            kilobytes += recipe.noise_kilobytes * (2 * noise.uniform() - 1);
        if (recipe.noise == noise_kind::wandering) {
            // The sqrt(1 - m²) weight keeps the noise's standard deviation at noise_kilobytes from
            // step to step.
            wandering = memory * wandering + std::sqrt(1 - memory * memory) * recipe.noise_kilobytes * noise.normal();
            kilobytes += wandering;
        }
        // Rounds to the nearest 4 KB page and never goes below zero: 1025.9 KB becomes 1024.
        kilobytes = PAGE_KILOBYTES * std::round(std::fmax(kilobytes, 0.0) / PAGE_KILOBYTES);
        // True only at the first sample of a new run, not at time 0.
        samples.push_back({time, kilobytes, run != previous_run});
        previous_run = run;
    }
    return samples;
}

memory_recipe under_noise(double base_megabytes, memory_shape_function shape, long long interval) {
    return {base_megabytes * MEGABYTE, std::move(shape), interval, 0, noise_kind::uniform, 5 * MEGABYTE};
}
