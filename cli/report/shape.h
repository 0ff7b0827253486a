// What the shape of a series says: whether it leaks, or only looks like it
// for a while. A leak is a floor that keeps rising and is still rising at the
// end; a sawtooth (a collector, a batch job), a cache filling up and a
// one-off step all rise for a time and are told apart from it here.
#pragma once

#include "cli/report/trend.h"

// The verdicts, each with the rule that gives it:
enum class memory_shape {
    // Fewer than MIN_SHAPE_SAMPLES samples, no time between them, or too
    // few buckets beside the segments' levels to bound the slope at all.
    too_little_data,
    // It fell sharply in two buckets or more (a single step down of
    // SHARP_STEP_FACTOR times the mean step and more than any single step
    // up) and is not growing by the rule below: a leak inside a sawtooth
    // raises its bucket means as it raises its floor.
    sawtooth,
    // It fell sharply once and, that fall left out, certainly rises: a
    // sawtooth may have begun, with less than two of its periods seen.
    too_early_to_tell,
    // One run of sharp rises in neighbouring buckets with its segment going
    // on before and after it, or one sharp fall, and no certain rise once it
    // is left out.
    step,
    // At some age into each segment the part before certainly rose and the
    // part after, at least TAIL_SHARE of the time, rises not certainly and
    // certainly slower.
    levelling_off,
    // The slope's bound (one slope for all segments, at STRICT_TAIL,
    // widened for correlated samples) is above zero and the rise over the
    // time fitted is at least MIN_TREND_RISE_KILOBYTES, and none of the
    // above holds.
    growing,
    // Anything else, a falling line too.
    steady,
};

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
