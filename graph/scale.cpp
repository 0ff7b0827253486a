/*
 * Turns the extremes of the shown history into the chart's half-range, and that half-range and the
 * elapsed time into the whole-percent label values and caption texts. For example, a history from
 * -3 to 5 spreads 8, more than 2, so the half-range is 1.05 × 5 = 5.25. The top label is then
 * floor(55.75) = 55 and the bottom floor(45.25) = 45. With the default 50 the labels read 100 and
 * 0.
 */
#include "graph/scale.h"

#include "graph/load_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char ONE_MINUTE_CAPTION[] = "System phiysical memory load (last minute):";
static const char MINUTES_CAPTION_FORMAT[] = "System phiysical memory load (last %d minutes):";
static const char SCALE_LABEL_FORMAT[] = "%d %%";

static const double DEFAULT_HALF_RANGE = 50.0;
// A spread this small is not worth zooming into.
static const double SPREAD_THRESHOLD = 2.0;
static const double MARGIN_FACTOR = 1.05;
// 50 % plus or minus the half-range, rounded half up to a whole percent.
static const double LABEL_OFFSET = 50.5;
static const double SECONDS_PER_MINUTE = 60.0;

double zoom_half_range(double lowest, double highest) {
    if (highest - lowest > SPREAD_THRESHOLD)
        return MARGIN_FACTOR * std::max(std::fabs(lowest), std::fabs(highest));
    return DEFAULT_HALF_RANGE;
}

int top_scale_value(double half_range) {
    return static_cast<int>(std::floor(half_range + LABEL_OFFSET));
}

int bottom_scale_value(double half_range) {
    return static_cast<int>(std::floor(LABEL_OFFSET - half_range));
}

int caption_minutes(double elapsed_seconds, double refresh_interval) {
    int minutes = static_cast<int>(std::floor(elapsed_seconds / SECONDS_PER_MINUTE));
    // Zero and one minute are returned as they are, both meaning the one-minute caption; the cap
    // below applies only from two minutes on. For example, 600 s at a 20 s interval gives 10
    // minutes against a span of floor(200 × 20 / 60) = 66.
    if (minutes <= 1)
        return minutes;
    // The whole minutes that a full history covers.
    int span = static_cast<int>(std::floor(HISTORY_SIZE * refresh_interval / SECONDS_PER_MINUTE));
    return std::min(minutes, span);
}

void format_scale_label(int value, char (&text)[SCALE_TEXT_SIZE]) {
    snprintf(text, sizeof text, SCALE_LABEL_FORMAT, value);
}

void format_caption(int minutes, char (&text)[CAPTION_TEXT_SIZE]) {
    if (minutes <= 1)
        snprintf(text, sizeof text, "%s", ONE_MINUTE_CAPTION);
    else
        snprintf(text, sizeof text, MINUTES_CAPTION_FORMAT, minutes);
}
