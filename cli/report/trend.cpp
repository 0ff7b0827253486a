#include "cli/report/trend.h"

#include "cli/report/student_t.h"

#include <algorithm>
#include <cmath>
#include <limits>

static const double SECONDS_AN_HOUR = 3600;
// A correlation this close to 1 already widens the error tenfold and more;
// beyond it the widening would divide by nearly nothing.
static const double MOST_CORRELATION = 0.99;
// The correlation is taken one standard error above its estimate: judged
// after every sample, a series would otherwise be caught at a moment when
// its estimate happens to dip, and correlated noise pass for a trend.
static const double CORRELATION_MARGIN = 1;
// A log's time stamps hold whole seconds, so a sample's size is known only
// within what the series rises in the second it was stamped (spread as a
// uniform second: a twelfth of a second squared). Residuals within that tell
// nothing of how neighbours are correlated: a fast leak whose pages come in a
// little early or late for a while would otherwise pass for wandering noise.
static const double STAMP_VARIANCE_SECONDS = 1.0 / 12;

// Welford's update: each sample moves the means by its share and adds its
// deviations from the old and the new mean.
static void add_to_bucket(trend_bucket& bucket, double seconds, double kilobytes) {
    if (bucket.samples == 0)
        bucket.first_seconds = seconds;
    bucket.last_seconds = seconds;
    ++bucket.samples;
    const double time_step = seconds - bucket.mean_seconds;
    const double size_step = kilobytes - bucket.mean_kilobytes;
    bucket.mean_seconds += time_step / bucket.samples;
    bucket.mean_kilobytes += size_step / bucket.samples;
    bucket.seconds_squares += time_step * (seconds - bucket.mean_seconds);
    bucket.cross_products += time_step * (kilobytes - bucket.mean_kilobytes);
}

// Chan's update: two buckets' sums about their own means become the sums of
// both about the means of both.
static void merge_bucket(trend_bucket& into, const trend_bucket& later) {
    const double samples = double(into.samples) + double(later.samples);
    const double time_step = later.mean_seconds - into.mean_seconds;
    const double size_step = later.mean_kilobytes - into.mean_kilobytes;
    const double weight = double(into.samples) * double(later.samples) / samples;
    into.seconds_squares += later.seconds_squares + time_step * time_step * weight;
    into.cross_products += later.cross_products + time_step * size_step * weight;
    into.mean_seconds += time_step * double(later.samples) / samples;
    into.mean_kilobytes += size_step * double(later.samples) / samples;
    into.samples += later.samples;
    into.last_seconds = later.last_seconds;
    into.largest_rise = std::max(into.largest_rise, later.largest_rise);
    into.largest_fall = std::max(into.largest_fall, later.largest_fall);
}

static size_t kept_segments(const std::vector<trend_bucket>& buckets) {
    size_t segments = 0;
    for (size_t k = 0; k < buckets.size(); ++k)
        if (k == 0 || buckets[k].segment != buckets[k - 1].segment)
            ++segments;
    return segments;
}

const trend_sums& folded_sums(const trend_series& series) {
    static const trend_sums NONE_FOLDED;
    return series.folded ? *series.folded : NONE_FOLDED;
}

static trend_sums& sums_to_fold_into(trend_series& series) {
    if (!series.folded)
        series.folded = std::make_unique<trend_sums>();
    return *series.folded;
}

static void fold_oldest_segment(trend_series& series) {
    const auto end = std::find_if(series.buckets.begin(), series.buckets.end(), [&](const trend_bucket& bucket) {
        return bucket.segment != series.buckets.front().segment;
    });
    const std::vector<trend_bucket> oldest(series.buckets.begin(), end);
    add_sums(sums_to_fold_into(series), sum_pieces(oldest, std::vector<long>(oldest.size(), 0)));
    series.buckets.erase(series.buckets.begin(), end);
}

// Buckets twice as wide: each pair of neighbours in a segment becomes one.
static void widen_buckets(trend_series& series) {
    series.bucket_seconds *= 2;
    size_t kept = 0;
    for (size_t k = 0; k < series.buckets.size(); ++k) {
        trend_bucket bucket = series.buckets[k];
        bucket.index /= 2;
        trend_bucket* previous = kept > 0 ? &series.buckets[kept - 1] : nullptr;
        if (previous && previous->segment == bucket.segment && previous->index == bucket.index)
            merge_bucket(*previous, bucket);
        else
            series.buckets[kept++] = bucket;
    }
    series.buckets.resize(kept);
}

static void thin_buckets(trend_series& series) {
    while (series.buckets.size() > MOST_TREND_BUCKETS) {
        if (kept_segments(series.buckets) > MOST_KEPT_SEGMENTS)
            fold_oldest_segment(series);
        else
            widen_buckets(series);
    }
}

void add_trend_sample(trend_series& series, long long seconds, double kilobytes, bool starts_segment) {
    if (series.samples == 0)
        series.origin = seconds;
    // Within a segment time never goes back, or its buckets would not be in
    // order.
    const bool new_segment = series.samples == 0 || starts_segment || seconds < series.last_seconds;
    double rise = 0;
    double fall = 0;
    if (new_segment) {
        ++series.segment;
        series.segment_start = seconds;
    } else {
        const double step = kilobytes - series.last_kilobytes;
        ++series.steps;
        (step > 0 ? rise : fall) = std::fabs(step);
        series.rise_sizes += rise;
        series.fall_sizes += fall;
    }
    const long long index = (seconds - series.segment_start) / series.bucket_seconds;
    if (series.buckets.empty() || series.buckets.back().segment != series.segment ||
        series.buckets.back().index != index) {
        trend_bucket bucket;
        bucket.segment = series.segment;
        bucket.index = index;
        // One over the most is all the thinning ever needs; growing by
        // doubling would hold room for twice as many.
        if (series.buckets.size() == MOST_TREND_BUCKETS)
            series.buckets.reserve(MOST_TREND_BUCKETS + 1);
        series.buckets.push_back(bucket);
    }
    trend_bucket& bucket = series.buckets.back();
    add_to_bucket(bucket, double(seconds - series.origin), kilobytes);
    bucket.largest_rise = std::max(bucket.largest_rise, rise);
    bucket.largest_fall = std::max(bucket.largest_fall, fall);
    ++series.samples;
    series.last_seconds = seconds;
    series.last_kilobytes = kilobytes;
    thin_buckets(series);
}

// The run's buckets, their indices counted in the joined series' (wider or
// equal) widths: buckets that fall into one wider bucket become one.
static void append_run_buckets(trend_series& joined, const trend_series& run) {
    const long long scale = joined.bucket_seconds / run.bucket_seconds;
    // Times from the joined series' first sample: a shift that leaves every
    // sum about a mean as it is.
    const double shift = double(run.origin - joined.origin);
    long last_segment = -1;
    for (const trend_bucket& original : run.buckets) {
        if (original.segment != last_segment) {
            ++joined.segment;
            last_segment = original.segment;
        }
        trend_bucket bucket = original;
        bucket.segment = joined.segment;
        bucket.index = original.index / scale;
        bucket.first_seconds += shift;
        bucket.last_seconds += shift;
        bucket.mean_seconds += shift;
        trend_bucket* previous = joined.buckets.empty() ? nullptr : &joined.buckets.back();
        if (previous && previous->segment == bucket.segment && previous->index == bucket.index)
            merge_bucket(*previous, bucket);
        else
            joined.buckets.push_back(bucket);
    }
}

void join_run(trend_series& joined, const trend_series& run) {
    if (run.samples == 0)
        return;
    if (joined.samples == 0)
        joined.origin = run.origin;
    while (joined.bucket_seconds < run.bucket_seconds)
        widen_buckets(joined);
    append_run_buckets(joined, run);
    if (run.folded)
        add_sums(sums_to_fold_into(joined), *run.folded);
    joined.samples += run.samples;
    joined.steps += run.steps;
    joined.rise_sizes += run.rise_sizes;
    joined.fall_sizes += run.fall_sizes;
    thin_buckets(joined);
}

static void add_piece(trend_sums& sums, const std::vector<trend_bucket>& buckets, size_t begin, size_t end) {
    trend_bucket piece = buckets[begin];
    for (size_t k = begin + 1; k < end; ++k)
        merge_bucket(piece, buckets[k]);
    // A lone sample has a level of its own and nothing else: counted, it
    // would pass for data and dilute the buckets a piece that the
    // correlation's correction takes.
    if (piece.samples < 2)
        return;
    sums.samples += piece.samples;
    sums.buckets += long(end - begin);
    ++sums.pieces;
    sums.seconds += piece.last_seconds - piece.first_seconds;
    sums.seconds_squares += piece.seconds_squares;
    sums.cross_products += piece.cross_products;
    double previous_size = 0;
    double previous_time = 0;
    for (size_t k = begin; k < end; ++k) {
        const double count = double(buckets[k].samples);
        const double size = buckets[k].mean_kilobytes - piece.mean_kilobytes;
        const double time = buckets[k].mean_seconds - piece.mean_seconds;
        sums.mean_kilobytes_squares += count * size * size;
        sums.mean_cross_products += count * size * time;
        sums.mean_seconds_squares += count * time * time;
        if (k > begin) {
            const double weight = std::sqrt(count * double(buckets[k - 1].samples));
            sums.neighbour_kilobytes += weight * size * previous_size;
            sums.neighbour_cross += weight * (size * previous_time + time * previous_size);
            sums.neighbour_seconds += weight * time * previous_time;
        }
        previous_size = size;
        previous_time = time;
    }
}

// `piece_of(k)` numbers bucket k's piece.
template <typename PieceOf>
static trend_sums sum_pieces_of(const std::vector<trend_bucket>& buckets, PieceOf piece_of) {
    trend_sums sums;
    size_t begin = 0;
    while (begin < buckets.size()) {
        size_t end = begin + 1;
        while (end < buckets.size() && piece_of(end) == piece_of(begin))
            ++end;
        if (piece_of(begin) >= 0)
            add_piece(sums, buckets, begin, end);
        begin = end;
    }
    return sums;
}

trend_sums sum_pieces(const std::vector<trend_bucket>& buckets, const std::vector<long>& piece_of_bucket) {
    return sum_pieces_of(buckets, [&](size_t k) { return piece_of_bucket[k]; });
}

void add_sums(trend_sums& sums, const trend_sums& more) {
    sums.samples += more.samples;
    sums.buckets += more.buckets;
    sums.pieces += more.pieces;
    sums.seconds += more.seconds;
    sums.seconds_squares += more.seconds_squares;
    sums.cross_products += more.cross_products;
    sums.mean_kilobytes_squares += more.mean_kilobytes_squares;
    sums.mean_cross_products += more.mean_cross_products;
    sums.mean_seconds_squares += more.mean_seconds_squares;
    sums.neighbour_kilobytes += more.neighbour_kilobytes;
    sums.neighbour_cross += more.neighbour_cross;
    sums.neighbour_seconds += more.neighbour_seconds;
}

// The lag-1 correlation of the bucket means' residuals, measured against
// their spread and the time stamps' together, with Kendall's first-order
// correction (from a few buckets a piece it runs low by about (1 + 3 rho) /
// buckets) and the margin above.
static double neighbour_correlation(const trend_sums& sums, double slope, double residual_squares) {
    const double spread = residual_squares + double(sums.buckets) * slope * slope * STAMP_VARIANCE_SECONDS;
    if (spread <= 0)
        return 0;
    const double neighbours =
        sums.neighbour_kilobytes - slope * sums.neighbour_cross + slope * slope * sums.neighbour_seconds;
    const double measured = neighbours / spread;
    const double buckets_a_piece = double(sums.buckets) / double(sums.pieces);
    const double corrected = std::clamp(measured + (1 + 3 * measured) / buckets_a_piece, 0.0, MOST_CORRELATION);
    const double error = std::sqrt((1 - corrected * corrected) / double(sums.buckets - sums.pieces));
    return std::clamp(corrected + CORRELATION_MARGIN * error, 0.0, MOST_CORRELATION);
}

// Every judgement asks for a few of these, and the degrees of freedom are
// whole numbers below twice MOST_TREND_BUCKETS but for a series with many
// segments folded.
double strict_critical(double degrees_of_freedom) {
    static std::vector<double> known(2 * MOST_TREND_BUCKETS + 1, std::numeric_limits<double>::quiet_NaN());
    if (degrees_of_freedom < 1)
        return std::numeric_limits<double>::infinity();
    const size_t degrees = static_cast<size_t>(degrees_of_freedom);
    if (double(degrees) != degrees_of_freedom || degrees >= known.size())
        return student_t_critical(STRICT_TAIL, degrees_of_freedom);
    if (std::isnan(known[degrees]))
        known[degrees] = student_t_critical(STRICT_TAIL, degrees_of_freedom);
    return known[degrees];
}

trend_fit solve_trend(const trend_sums& sums) {
    trend_fit fit;
    fit.samples = sums.samples;
    fit.seconds = sums.seconds;
    fit.lowest_kilobytes_per_hour = -std::numeric_limits<double>::infinity();
    fit.highest_kilobytes_per_hour = std::numeric_limits<double>::infinity();
    fit.error_per_hour = std::numeric_limits<double>::infinity();
    if (sums.seconds_squares <= 0)
        return fit;
    const double slope = sums.cross_products / sums.seconds_squares;
    fit.kilobytes_per_hour = slope * SECONDS_AN_HOUR;
    fit.degrees_of_freedom = double(sums.buckets - sums.pieces - 1);
    if (fit.degrees_of_freedom < 1)
        return fit;
    const double residual_squares = std::max(0.0, sums.mean_kilobytes_squares - 2 * slope * sums.mean_cross_products +
                                                      slope * slope * sums.mean_seconds_squares);
    fit.correlation = neighbour_correlation(sums, slope, residual_squares);
    const double widening = (1 + fit.correlation) / (1 - fit.correlation);
    const double variance = residual_squares / fit.degrees_of_freedom / sums.seconds_squares * widening;
    fit.error_per_hour = std::sqrt(variance) * SECONDS_AN_HOUR;
    // Correlated buckets say less than as many independent ones: the spread
    // and the correlation are themselves known less well.
    fit.degrees_of_freedom = std::max(1.0, std::floor(fit.degrees_of_freedom / widening));
    const double reach = strict_critical(fit.degrees_of_freedom) * fit.error_per_hour;
    fit.lowest_kilobytes_per_hour = fit.kilobytes_per_hour - reach;
    fit.highest_kilobytes_per_hour = fit.kilobytes_per_hour + reach;
    return fit;
}

trend_fit fit_trend(const trend_series& series) {
    // Numbered by the buckets themselves: a report of many processes fits
    // every one, most of them from a bucket or two.
    trend_sums sums = sum_pieces_of(series.buckets, [&](size_t k) { return series.buckets[k].segment; });
    add_sums(sums, folded_sums(series));
    return solve_trend(sums);
}

bool certainly_rising(const trend_fit& fit) {
    return fit.lowest_kilobytes_per_hour > 0 &&
           fit.kilobytes_per_hour * fit.seconds / SECONDS_AN_HOUR >= MIN_TREND_RISE_KILOBYTES;
}

std::vector<fitted_piece> fitted_pieces(const trend_series& series, const trend_fit& fit) {
    std::vector<fitted_piece> pieces;
    const double slope = fit.kilobytes_per_hour / SECONDS_AN_HOUR;
    size_t begin = 0;
    while (begin < series.buckets.size()) {
        trend_bucket whole = series.buckets[begin];
        size_t end = begin + 1;
        for (; end < series.buckets.size() && series.buckets[end].segment == whole.segment; ++end)
            merge_bucket(whole, series.buckets[end]);
        const double origin = double(series.origin);
        pieces.push_back({origin + whole.first_seconds, origin + whole.last_seconds,
                          whole.mean_kilobytes + slope * (whole.first_seconds - whole.mean_seconds),
                          whole.mean_kilobytes + slope * (whole.last_seconds - whole.mean_seconds)});
        begin = end;
    }
    return pieces;
}
