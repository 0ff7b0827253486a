// Working-set series of known shape, made on purpose so that a verdict can
// be judged against the truth: a leak at a rate, a step, a cache filling up,
// a sawtooth, flat use; with restarts, and under noise that is independent
// from sample to sample or wanders. The same recipe and seed give the same
// samples on every system.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// In the units the shapes are made in: a megabyte in kilobytes, and times
// in seconds.
constexpr double MEGABYTE = 1024;
constexpr long long MINUTE = 60;
constexpr long long HOUR = 3600;
constexpr long long DAY = 24 * HOUR;

// Kilobytes above the base at a time since the run began.
using memory_shape_function = std::function<double(double seconds)>;

memory_shape_function flat_use();
memory_shape_function leak(double kilobytes_an_hour);
memory_shape_function one_step(double kilobytes, double at_seconds);
// Rises at an even pace from `from_seconds` for `fill_seconds`, then holds:
// a cache filling up, or a file read in through a mapping.
memory_shape_function filling(double kilobytes, double from_seconds, double fill_seconds);
// Rises by `kilobytes` over each period and drops back at its end, the
// first drop `first_drop_seconds` in; the floor rises by
// `floor_kilobytes_an_hour` (a leak inside the sawtooth).
memory_shape_function sawtooth(double kilobytes, double period_seconds, double first_drop_seconds,
                               double floor_kilobytes_an_hour = 0);

enum class noise_kind { none, uniform, wandering };

struct memory_recipe {
    double base_kilobytes;
    memory_shape_function shape;
    long long interval_seconds;
    // Each run lasts this long and the next starts again from the base; 0
    // for one run.
    long long run_seconds = 0;
    noise_kind noise = noise_kind::none;
    // Uniform: the half-width. Wandering: the standard deviation.
    double noise_kilobytes = 0;
    // Wandering: how long the noise takes to forget (its correlation time).
    double noise_seconds = 0;
};

// Under ±5 MB of noise, new at every sample.
memory_recipe under_noise(double base_megabytes, memory_shape_function shape, long long interval);

struct shaped_sample {
    long long seconds;
    double kilobytes;
    bool starts_segment;
};

// The samples of the first `seconds`, in pages of 4 KB as a system counts.
std::vector<shaped_sample> shaped_samples(const memory_recipe& recipe, long long seconds, uint32_t seed);
