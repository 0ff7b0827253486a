#include "cli/report/shape.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a rise ended is looked for among this many places at most: finer
// would cost time and tell nothing more.
const size_t MOST_SPLITS_TRIED = 64;

using bucket_range = std::pair<size_t, size_t>;

struct sharp_changes {
    // Buckets in which the series fell sharply.
    std::vector<size_t> drops;
    // Runs of neighbouring buckets in a segment in which it rose sharply:
    // a file read in a few seconds rises in one run, not many.
    std::vector<bucket_range> jumps;
};

sharp_changes find_sharp_changes(const trend_series& series) {
    sharp_changes sharp;
    if (series.steps == 0)
        return sharp;
    const std::vector<trend_bucket>& buckets = series.buckets;
    double largest_rise = 0;
    double largest_fall = 0;
    for (const trend_bucket& bucket : buckets) {
        largest_rise = std::max(largest_rise, bucket.largest_rise);
        largest_fall = std::max(largest_fall, bucket.largest_fall);
    }
    // A fall is measured against what the rises come to a step, which a
    // sawtooth's drops do not inflate, so that a period of a dozen samples
    // shows its drops as sharp; a rise against every step, so that a cache
    // filled over many samples is not a run of sharp rises.
    const double steps = double(series.steps);
    const double fall_threshold = std::max(SHARP_STEP_FACTOR * series.rise_sizes / steps, MIN_TREND_RISE_KILOBYTES);
    const double rise_threshold =
        std::max(SHARP_STEP_FACTOR * (series.rise_sizes + series.fall_sizes) / steps, MIN_TREND_RISE_KILOBYTES);
    for (size_t k = 0; k < buckets.size(); ++k) {
        if (buckets[k].largest_fall > fall_threshold && buckets[k].largest_fall > largest_rise)
            sharp.drops.push_back(k);
        if (buckets[k].largest_rise <= rise_threshold || buckets[k].largest_rise <= largest_fall)
            continue;
        if (!sharp.jumps.empty() && sharp.jumps.back().second == k && buckets[k - 1].segment == buckets[k].segment)
            sharp.jumps.back().second = k + 1;
        else
            sharp.jumps.push_back({k, k + 1});
    }
    return sharp;
}

std::vector<long> pieces_by_segment(const trend_series& series) {
    std::vector<long> pieces;
    for (const trend_bucket& bucket : series.buckets)
        pieces.push_back(bucket.segment);
    return pieces;
}

// The pieces with the buckets of a sharp change left out and what follows
// them in their segment given a level of its own.
std::vector<long> pieces_split_at(const trend_series& series, bucket_range change) {
    std::vector<long> pieces = pieces_by_segment(series);
    const long segment = series.buckets[change.first].segment;
    for (size_t k = 0; k < pieces.size(); ++k) {
        pieces[k] *= 2;
        if (k >= change.first && k < change.second)
            pieces[k] = -1;
        else if (k >= change.second && series.buckets[k].segment == segment)
            ++pieces[k];
    }
    return pieces;
}

trend_fit fit_pieces(const trend_series& series, const std::vector<long>& pieces, bool with_folded) {
    trend_sums sums = sum_pieces(series.buckets, pieces);
    if (with_folded)
        add_sums(sums, folded_sums(series));
    return solve_trend(sums);
}

bool certainly_slower(const trend_fit& tail, const trend_fit& head) {
    const double degrees = std::min(tail.degrees_of_freedom, head.degrees_of_freedom);
    if (degrees < 1)
        return false;
    const double error = std::hypot(tail.error_per_hour, head.error_per_hour);
    return head.kilobytes_per_hour - tail.kilobytes_per_hour > strict_critical(degrees) * error;
}

// The pieces of the buckets younger than `index` bucket widths into their
// segment, or of the older ones.
std::vector<long> pieces_by_age(const trend_series& series, std::vector<long> pieces, long long index, bool young) {
    for (size_t k = 0; k < pieces.size(); ++k)
        if ((series.buckets[k].index < index) != young)
            pieces[k] = -1;
    return pieces;
}

// Rose, then flat at the end, as a cache fills: some age into each segment
// leaves, before it, a head that certainly rose and, after it, at least
// TAIL_SHARE of the time, rising not certainly and certainly slower. By age
// and not by the clock, so that a program that fills its cache in every run
// and restarts levels off, and one that leaks in every run does not.
bool levelled_off(const trend_series& series, const std::vector<long>& pieces) {
    // Folded segments have no ages left to split by: the share is of the
    // time kept in buckets.
    const double kept_seconds = sum_pieces(series.buckets, pieces).seconds;
    long long oldest = 0;
    for (const trend_bucket& bucket : series.buckets)
        oldest = std::max(oldest, bucket.index);
    const long long stride = std::max<long long>(1, oldest / static_cast<long long>(MOST_SPLITS_TRIED));
    for (long long split = 1; split <= oldest; split += stride) {
        const trend_fit tail = fit_pieces(series, pieces_by_age(series, pieces, split, false), false);
        if (tail.seconds < TAIL_SHARE * kept_seconds)
            break;
        const trend_fit head = fit_pieces(series, pieces_by_age(series, pieces, split, true), false);
        if (certainly_rising(head) && !certainly_rising(tail) && certainly_slower(tail, head))
            return true;
    }
    return false;
}

memory_shape judge_line(const trend_series& series, const std::vector<long>& pieces, const trend_fit& fit) {
    if (levelled_off(series, pieces))
        return memory_shape::levelling_off;
    return certainly_rising(fit) ? memory_shape::growing : memory_shape::steady;
}

bool in_segment(const trend_series& series, size_t k, long segment) {
    return k < series.buckets.size() && series.buckets[k].segment == segment;
}

// One run of sharp rises with buckets of its segment on both sides is a
// step, unless the rest still grows; at a segment's start it is how the
// program started, and at its end a rise with nothing seen after it.
memory_shape judge_jump(const trend_series& series, bucket_range jump) {
    const long segment = series.buckets[jump.first].segment;
    const bool before = jump.first > 0 && in_segment(series, jump.first - 1, segment);
    const bool after = in_segment(series, jump.second, segment);
    if (!after)
        return judge_line(series, pieces_by_segment(series), fit_trend(series));
    const std::vector<long> split = pieces_split_at(series, jump);
    const memory_shape shape = judge_line(series, split, fit_pieces(series, split, true));
    return before && shape != memory_shape::growing ? memory_shape::step : shape;
}

// One sharp fall: a sawtooth may have begun, with less than two periods
// seen, if the series rises around it; if not, it fell once.
memory_shape judge_drop(const trend_series& series, size_t drop) {
    const std::vector<long> split = pieces_split_at(series, {drop, drop + 1});
    return certainly_rising(fit_pieces(series, split, true)) ? memory_shape::too_early_to_tell : memory_shape::step;
}

memory_shape judge(const trend_series& series, const trend_fit& whole) {
    const sharp_changes sharp = find_sharp_changes(series);
    if (sharp.drops.size() >= 2)
        return judge_line(series, pieces_by_segment(series), whole) == memory_shape::growing ? memory_shape::growing
                                                                                             : memory_shape::sawtooth;
    if (sharp.drops.size() == 1)
        return judge_drop(series, sharp.drops[0]);
    if (sharp.jumps.size() == 1)
        return judge_jump(series, sharp.jumps[0]);
    return judge_line(series, pieces_by_segment(series), whole);
}

}  // namespace

shape_verdict judge_shape(const trend_series& series) {
    const trend_fit whole = fit_trend(series);
    if (whole.samples < MIN_SHAPE_SAMPLES || whole.seconds <= 0 || whole.degrees_of_freedom < 1)
        return {memory_shape::too_little_data, whole};
    return {judge(series, whole), whole};
}

const char* shape_name(memory_shape shape) {
    switch (shape) {
    case memory_shape::growing: return "growing";
    case memory_shape::steady: return "steady";
    case memory_shape::levelling_off: return "levelling off";
    case memory_shape::step: return "step";
    case memory_shape::sawtooth: return "sawtooth";
    case memory_shape::too_early_to_tell: return "too early to tell";
    case memory_shape::too_little_data: return "too little data";
    }
    return "";
}
