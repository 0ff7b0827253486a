/*
 * Fits a pooled least-squares line to a series. Samples are folded one at a time into their
 * segment's running means and deviation sums. Finished segments are pooled by adding those
 * within-segment sums. The pool is then turned into a mean, an hourly slope and r², which are
 * checked against the growth thresholds.
 */
#include "cli/report/growth_fit.h"

#include "proclog/log_time.h"

#include <cmath>
#include <limits>

// Welford's update: each sample moves the means by its share and adds its
// deviations from the old and the new mean.
void add_sample(segment_sums& segment, double seconds, double kilobytes) {
    if (segment.samples == 0)
        segment.first_seconds = seconds;
    segment.last_seconds = seconds;
    // Times are taken from the segment's first sample, which keeps the numbers small.
    const double time = seconds - segment.first_seconds;
    ++segment.samples;
    const double time_step = time - segment.mean_seconds;
    const double size_step = kilobytes - segment.mean_kilobytes;
    segment.mean_seconds += time_step / segment.samples;
    segment.mean_kilobytes += size_step / segment.samples;
    // Multiplying the deviation from the old mean by the deviation from the new mean gives the
    // exact growth of each sum. For example, samples (0 s, 100 kB) then (10 s, 120 kB) give
    // seconds squares 50 and cross products 100, which is a slope of 2 kB/s.
    segment.seconds_squares += time_step * (time - segment.mean_seconds);
    segment.kilobytes_squares += size_step * (kilobytes - segment.mean_kilobytes);
    segment.cross_products += time_step * (kilobytes - segment.mean_kilobytes);
}

void add_segment(growth_sums& sums, const segment_sums& segment) {
    if (segment.samples < 2)
        return;
    sums.samples += segment.samples;
    sums.seconds += segment.last_seconds - segment.first_seconds;
    sums.kilobytes += segment.mean_kilobytes * segment.samples;
    // Only within-segment sums are added, so a change of level between segments adds nothing to
    // the slope.
    sums.seconds_squares += segment.seconds_squares;
    sums.kilobytes_squares += segment.kilobytes_squares;
    sums.cross_products += segment.cross_products;
}

growth_fit fit_growth(const growth_sums& sums) {
    growth_fit fit{sums.samples, sums.seconds, 0, 0, std::numeric_limits<double>::quiet_NaN()};
    if (sums.samples > 0)
        fit.mean_kilobytes = sums.kilobytes / sums.samples;
    // Without any spread in time, the slope stays 0 and r² stays not a number.
    if (sums.seconds_squares > 0)
        fit.kilobytes_per_hour = sums.cross_products / sums.seconds_squares * SECONDS_PER_HOUR;
    if (sums.seconds_squares > 0 && sums.kilobytes_squares > 0)
        fit.r_squared = sums.cross_products * sums.cross_products / (sums.seconds_squares * sums.kilobytes_squares);
    return fit;
}

growth_verdict judge_growth(const growth_fit& fit) {
    if (fit.samples < MIN_FIT_SAMPLES || fit.seconds <= 0)
        return growth_verdict::too_little_data;
    const bool fast_enough = fit.kilobytes_per_hour >= MIN_GROWTH_SHARE_PER_HOUR * fit.mean_kilobytes;
    // This is the rise over the fitted span: 2 kB/s over 10 s is 20 kB, which is below 64, so the
    // series is not growing.
    const bool rises_enough = fit.kilobytes_per_hour * fit.seconds / SECONDS_PER_HOUR >= MIN_FIT_RISE_KILOBYTES;
    const bool fits = !std::isnan(fit.r_squared) && fit.r_squared >= MIN_GROWTH_R_SQUARED;
    return fast_enough && rises_enough && fits ? growth_verdict::growing : growth_verdict::steady;
}

const char* verdict_name(growth_verdict verdict) {
    switch (verdict) {
    case growth_verdict::growing: return "growing";
    case growth_verdict::steady: return "steady";
    case growth_verdict::too_little_data: return "too little data";
    }
    return "";
}
