// How fast one series (a process's working set, or a name's total) rises,
// and how sure that is, from its samples taken one at a time.
//
// The samples are kept as at most MOST_TREND_BUCKETS buckets of time, each
// with its count, its means and its spread, so memory is bounded by what is
// kept and never by the length of the log: the buckets' width doubles as the
// span grows. A series is cut into segments (a restart, a gap, a clock set
// back); each segment has a level of its own and all share one slope, so a
// new level never passes for growth.
//
// The slope is the least-squares line through every sample. How sure it is
// comes from the buckets: neighbouring memory samples are correlated, so the
// spread of the samples around the line would make a half-seen sawtooth a
// certainty. The spread of the bucket means is taken instead (each mean
// averages out what is correlated within its bucket), widened again by the
// correlation left between neighbouring buckets.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Fewer buckets leave fewer degrees of freedom and a wider bound: at 64, a
// leak of 1 MB/h under noise of ±5 MB took a quarter longer to be certain.
constexpr size_t MOST_TREND_BUCKETS = 256;
// Segments before the last MOST_KEPT_SEGMENTS are folded into sums that
// keep their share of the fit but not their shape, so a program that restarts
// every minute for a year is held in bounded memory.
constexpr size_t MOST_KEPT_SEGMENTS = 16;
// A rise smaller than this over the time fitted is a few pages, never growth.
constexpr double MIN_TREND_RISE_KILOBYTES = 64;
// The slope is called certain when its bound at this one-sided tail is above
// zero: flat noise judged after every sample for a day comes no nearer than
// about 0.7 of the bound (bench/verdict_delay).
constexpr double STRICT_TAIL = 1e-6;

struct trend_bucket {
    long segment = 0;
    // From the segment's first sample, in bucket widths.
    long long index = 0;
    long samples = 0;
    // Seconds from the series' first sample.
    double first_seconds = 0;
    double last_seconds = 0;
    double mean_seconds = 0;
    double mean_kilobytes = 0;
    // Sums of squared deviations and of cross products about the bucket's
    // own means.
    double seconds_squares = 0;
    double cross_products = 0;
    // The largest rise and fall from one sample to the next in the segment
    // that end in this bucket.
    double largest_rise = 0;
    double largest_fall = 0;
};

// What a fit needs of a set of pieces, each with a level of its own, kept as
// sums in which the slope is still free: the residuals of the bucket means
// are (kilobytes - slope * seconds) about their piece's means, so their sums
// of squares and of neighbours' products are quadratic in the slope. A
// segment folded away adds its sums here and loses nothing of its share.
struct trend_sums {
    long samples = 0;
    long buckets = 0;
    long pieces = 0;
    // The time spanned, summed over pieces.
    double seconds = 0;
    // Of every sample about its piece's means.
    double seconds_squares = 0;
    double cross_products = 0;
    // Of the bucket means about their piece's, weighted by their counts.
    double mean_kilobytes_squares = 0;
    double mean_cross_products = 0;
    double mean_seconds_squares = 0;
    // The same of neighbouring buckets in a piece, each pair weighted by the
    // geometric mean of the two counts: kilobytes by kilobytes, kilobytes by
    // seconds both ways, seconds by seconds.
    double neighbour_kilobytes = 0;
    double neighbour_cross = 0;
    double neighbour_seconds = 0;
};

struct trend_series {
    std::vector<trend_bucket> buckets;
    // A power of two.
    long long bucket_seconds = 1;
    long samples = 0;
    long long origin = 0;
    long segment = -1;
    long long segment_start = 0;
    long long last_seconds = 0;
    double last_kilobytes = 0;
    // The steps between neighbouring samples of a segment: how many, and
    // the rises and the falls each summed as sizes.
    long steps = 0;
    double rise_sizes = 0;
    double fall_sizes = 0;
    // Made when a first segment is folded: most series never fold one, and
    // a report of many processes holds a series for each.
    std::unique_ptr<trend_sums> folded;
};

// The sums of the folded segments; all zero while none is.
const trend_sums& folded_sums(const trend_series& series);

// Takes the series' next sample; a segment also starts where time steps back.
void add_trend_sample(trend_series& series, long long seconds, double kilobytes, bool starts_segment);

// Adds another series' segments after the joined series' own, as segments
// of its own that share the one slope: the runs of a program that restarts
// with a new pid each time, judged as one. Their buckets are widened to the
// wider of the two widths, and segments past MOST_KEPT_SEGMENTS folded as
// in one series.
void join_run(trend_series& joined, const trend_series& run);

struct trend_fit {
    long samples = 0;
    // The time fitted, summed over pieces.
    double seconds = 0;
    double kilobytes_per_hour = 0;
    // The rate's standard error, widened for the correlation between
    // neighbouring buckets, and that correlation.
    double error_per_hour = 0;
    double correlation = 0;
    // Of the bound: the buckets beside the levels and the slope, fewer as
    // the correlation widens the error.
    double degrees_of_freedom = 0;
    // The least rate the samples allow at STRICT_TAIL; minus infinity when
    // they allow any.
    double lowest_kilobytes_per_hour = 0;
    double highest_kilobytes_per_hour = 0;
};

// Sums the buckets by pieces: `piece_of_bucket` numbers each bucket's piece
// (the same number for neighbours only), or is negative to leave it out.
trend_sums sum_pieces(const std::vector<trend_bucket>& buckets, const std::vector<long>& piece_of_bucket);
void add_sums(trend_sums& sums, const trend_sums& more);
trend_fit solve_trend(const trend_sums& sums);
// The whole series, its segments as pieces.
trend_fit fit_trend(const trend_series& series);
// The fitted line over one segment: the fit's one slope through the
// segment's own means, from its first sample to its last, in the series'
// own clock (the seconds of its samples).
struct fitted_piece {
    double first_seconds = 0;
    double last_seconds = 0;
    double first_kilobytes = 0;
    double last_kilobytes = 0;
};
// A piece for each segment still kept in buckets; folded ones have no
// place of their own left.
std::vector<fitted_piece> fitted_pieces(const trend_series& series, const trend_fit& fit);
// Student's t at STRICT_TAIL, for these degrees of freedom.
double strict_critical(double degrees_of_freedom);
// Rises at STRICT_TAIL, by at least MIN_TREND_RISE_KILOBYTES over its time.
bool certainly_rising(const trend_fit& fit);
