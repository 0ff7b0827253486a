// What the shape of a series says: whether it leaks, or only looks like it
// for a while. A leak is a floor that keeps rising and is still rising at the
// end; a sawtooth (a collector, a batch job), a cache filling up and a
// one-off step all rise for a time and are told apart from it here.
#pragma once

#include "cli/report/trend.h"

enum class memory_shape { growing, steady, levelling_off, step, sawtooth, too_early_to_tell, too_little_data };

// A series is judged from this many samples, or not at all.
constexpr long MIN_SHAPE_SAMPLES = 10;
// A change from one sample to the next is sharp when it is this many times
// the mean change and larger than any change the other way: a collector's
// drop, an allocation made at once.
constexpr double SHARP_STEP_FACTOR = 8;
// Levelling off: flat over at least this share of the time at the end.
constexpr double TAIL_SHARE = 0.25;

struct shape_verdict {
    memory_shape shape;
    // The slope over the whole series, its segments as pieces.
    trend_fit fit;
};

shape_verdict judge_shape(const trend_series& series);
const char* shape_name(memory_shape shape);
