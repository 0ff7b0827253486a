// Whether a working set grows: a straight line fitted by least squares to
// its samples, with a slope shared by all segments and a level of each
// segment's own, so that a restart, a gap or a clock set back changes the
// level but never passes for growth or shrinking. Plain arithmetic, kept
// apart from reading and printing.
#pragma once

// A series is judged from this many samples after its warm-up, or not at all.
constexpr long MIN_FIT_SAMPLES = 10;
// Growing: the line rises by at least this share of the mean working set an
// hour, and by at least MIN_FIT_RISE_KILOBYTES over the time fitted (so that
// a few pages never make a verdict), and fits the samples with an r² of at
// least MIN_GROWTH_R_SQUARED.
constexpr double MIN_GROWTH_SHARE_PER_HOUR = 0.01;
constexpr double MIN_FIT_RISE_KILOBYTES = 64;
constexpr double MIN_GROWTH_R_SQUARED = 0.5;

// One segment's samples as means and sums of squared deviations, updated a
// sample at a time, so that long runs of large numbers lose no precision.
struct segment_sums {
    long samples = 0;
    double first_seconds = 0;
    double last_seconds = 0;
    double mean_seconds = 0;
    double mean_kilobytes = 0;
    double seconds_squares = 0;
    double kilobytes_squares = 0;
    double cross_products = 0;
};

void add_sample(segment_sums& segment, double seconds, double kilobytes);

// The segments of a series taken together.
struct growth_sums {
    long samples = 0;
    double seconds = 0;
    double kilobytes = 0;
    double seconds_squares = 0;
    double kilobytes_squares = 0;
    double cross_products = 0;
};

// Adds a finished segment; one of a single sample says nothing of growth
// and is left out.
void add_segment(growth_sums& sums, const segment_sums& segment);

struct growth_fit {
    // The samples fitted, and the time they span, summed over segments.
    long samples;
    double seconds;
    double mean_kilobytes;
    double kilobytes_per_hour;
    // How much of the samples' spread within their segments the line
    // explains; not a number when they do not vary at all.
    double r_squared;
};

growth_fit fit_growth(const growth_sums& sums);

enum class growth_verdict { growing, steady, too_little_data };

// Too little data: fewer than MIN_FIT_SAMPLES samples, or no time between
// them. Growing: as above. Steady: everything else, a falling line too.
growth_verdict judge_growth(const growth_fit& fit);
const char* verdict_name(growth_verdict verdict);
