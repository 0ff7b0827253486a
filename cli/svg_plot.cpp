/*
 * Renders log records as one standalone SVG chart of working set against local time, with a line
 * per process and a legend beside the plot. svg_plot first derives a plot_frame from all records
 * (time range, size unit, rounded top value and tick step), then groups the records into series by
 * name and pid. Each drawing helper takes the frame and returns its own group of elements. x_of
 * and y_of map seconds and unit values into the one fixed plot rectangle. Fragments are
 * concatenated in drawing order, so later pieces paint over earlier ones.
 */
#include "cli/svg_plot.h"

#include "cli/text_escape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

// Sizes arrive in kilobytes, so a megabyte is 1024 of them and a gigabyte 1024 squared.
static const uint64_t KILOBYTES_PER_MEGABYTE = 1024;
static const uint64_t KILOBYTES_PER_GIGABYTE = 1024 * 1024;

// Layout in SVG user units: the plot rectangle sits at (PLOT_LEFT, PLOT_TOP), PLOT_WIDTH by
// PLOT_HEIGHT, and the legend column starts 30 to its right, at 740, one LEGEND_ROW per series.
static const int WIDTH = 960;
static const int PLOT_LEFT = 90;
static const int PLOT_TOP = 50;
static const int PLOT_WIDTH = 620;
static const int PLOT_HEIGHT = 340;
static const int BOTTOM_MARGIN = 70;
static const int LEGEND_LEFT = PLOT_LEFT + PLOT_WIDTH + 30;
static const int LEGEND_ROW = 18;
static const int LEGEND_SWATCH = 20;
static const int TICK_LENGTH = 5;
// Enough ticks to read a value off, few enough that labels never collide.
static const int MOST_VALUE_TICKS = 6;
static const int MOST_TIME_TICKS = 7;
// A single moment is drawn over a minute, so the one tick has a place.
static const long long SINGLE_MOMENT_HALF_SPAN = 30;
// Tick spacings in seconds, ascending: time_step takes the first that fits, so the order must stay
// sorted.
static const long long TIME_STEPS[] = {1,    2,    5,    10,    15,    30,    60,    120,    300,    600,    900,
                                       1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800, 2419200};
static const long long SECONDS_PER_MINUTE = 60;
static const long long SECONDS_PER_DAY = 86400;
// Colours that stay apart from each other on white and for most colour-blind eyes.
static const char* const SERIES_COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                             "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};
static const int LABEL_SIZE = 64;
static const int NUMBER_SIZE = 32;
static const char LONG_TIME_FORMAT[] = "%Y-%m-%d %H:%M:%S";

// Example: 1,500,000 KB is at least 1,048,576, so GB with divisor 1,048,576; 0 KB falls through to
// KB with divisor 1.
size_unit size_unit_for(uint64_t largest_kilobytes) {
    if (largest_kilobytes >= KILOBYTES_PER_GIGABYTE)
        return {"GB", KILOBYTES_PER_GIGABYTE};
    if (largest_kilobytes >= KILOBYTES_PER_MEGABYTE)
        return {"MB", KILOBYTES_PER_MEGABYTE};
    return {"KB", 1};
}

// The map holds each (name, pid) key's index in `series`; emplace inserts only on first sight, so
// found.second marks a new process. Samples are pointers into `records`, which must outlive the
// result.
std::vector<plot_series> group_by_process(const std::vector<log_record>& records) {
    std::vector<plot_series> series;
    std::map<std::pair<std::string, uint32_t>, size_t> index;
    for (const log_record& record : records) {
        auto found = index.emplace(std::make_pair(record.name, record.pid), series.size());
        if (found.second)
            series.push_back({record.name, record.pid, {}});
        series[found.first->second].samples.push_back(&record);
    }
    return series;
}

// Fixed-point text with `decimals` digits; anything longer than NUMBER_SIZE is cut by snprintf.
static std::string number(double value, int decimals) {
    char text[NUMBER_SIZE];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 1, 2 or 5 times a power of ten, so that at most MOST_VALUE_TICKS steps
// cover the top value.
static double value_step(double top) {
    // Example: top 1.5 gives rough 0.25 and power 0.1; 0.1 and 0.2 fall short, so the step is 0.5.
    // Top 7.3 gives rough 1.22, power 1, step 2.
    double rough = top / MOST_VALUE_TICKS;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough)
            return factor * power;
    return 10.0 * power;
}

// Example: a span of 3600 s skips 300 (12 intervals) and takes 600 (6 intervals, below
// MOST_TIME_TICKS).
static long long time_step(long long span) {
    for (long long step : TIME_STEPS)
        if (span / step < MOST_TIME_TICKS)
            return step;
    // Spans too long even for the largest step still get it, and then draw more ticks than
    // MOST_TIME_TICKS.
    return TIME_STEPS[sizeof TIME_STEPS / sizeof TIME_STEPS[0] - 1];
}

// What the axes span: the first and last second drawn (a single moment is
// widened), the top value in the unit and the step between value ticks.
struct plot_frame {
    // The true first and last record times, kept for the title, while first_second and last_second
    // may be widened.
    long long earliest_record;
    long long latest_record;
    long long first_second;
    long long last_second;
    size_unit unit;
    double value_step;
    double top_value;
};

// Linear map of the time range onto the plot width. Example: range 1000..1600, second 1300 gives
// 90 + 620 × 0.5 = 400. The divisor is never zero because frame_for widens a single moment.
static double x_of(const plot_frame& frame, long long second) {
    return PLOT_LEFT +
           PLOT_WIDTH * double(second - frame.first_second) / double(frame.last_second - frame.first_second);
}

// SVG y grows downward, so the value is flipped: 0 lands on 390, the bottom edge, and top_value on
// 50. frame_for keeps top_value above zero.
static double y_of(const plot_frame& frame, double value) {
    return PLOT_TOP + PLOT_HEIGHT * (1.0 - value / frame.top_value);
}

// Only `text` is escaped; `extra` is pasted inside the tag as written, so it must already be
// well-formed attributes.
static std::string text_element(double x, double y, const char* anchor, const std::string& text,
                                const std::string& extra = "") {
    return "<text x=\"" + number(x, 1) + "\" y=\"" + number(y, 1) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           xml_escaped(text) + "</text>\n";
}

static std::string value_axis(const plot_frame& frame) {
    const double step = frame.value_step;
    // Decimals enough to show the step. Example: a step of 0.5 gives ceil(0.30) = 1 decimal; a
    // step of 0.02 gives ceil(1.70) = 2.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    std::string svg = "<g class=\"value-axis\">\n";
    // The small tolerance keeps the top tick when k × step overshoots by rounding, as 3 × 0.1 does
    // against 0.3.
    for (int k = 0; k * step <= frame.top_value * (1.0 + 1e-9); ++k) {
        const double y = y_of(frame, k * step);
        svg += "<line x1=\"" + number(PLOT_LEFT - TICK_LENGTH, 1) + "\" x2=\"" + number(PLOT_LEFT + PLOT_WIDTH, 1) +
               "\" y1=\"" + number(y, 1) + "\" y2=\"" + number(y, 1) + "\" stroke=\"#dddddd\"/>\n";
        // Zero is written as "0" rather than with the step's decimals, such as "0.0".
        svg += text_element(PLOT_LEFT - 2 * TICK_LENGTH, y + 4, "end",
                            (k == 0 ? std::string("0") : number(k * step, decimals)) + " " + frame.unit.name);
    }
    const double middle = PLOT_TOP + PLOT_HEIGHT / 2.0;
    // Rotating about the label's own anchor (22, middle) turns it in place to run up the left
    // margin.
    svg += text_element(22, middle, "middle", "working set", " transform=\"rotate(-90 22 " + number(middle, 1) + ")\"");
    return svg + "</g>\n";
}

static std::string time_axis(const plot_frame& frame) {
    const long long span = frame.last_second - frame.first_second;
    const long long step = time_step(span);
    // Local days differ across the span: the labels carry the date.
    const bool over_days = frame.first_second / SECONDS_PER_DAY != frame.last_second / SECONDS_PER_DAY;
    // Seconds appear only when the ticks are less than a minute apart; otherwise minutes suffice.
    const char* format = over_days ? "%m-%d %H:%M" : step < SECONDS_PER_MINUTE ? "%H:%M:%S" : "%H:%M";
    std::string svg = "<g class=\"time-axis\">\n";
    // Rounds first_second up to a multiple of step. Example: 1000 with step 600 gives (600 − 400)
    // % 600 = 200, so 1200. The outer % keeps a value already on a multiple, rather than moving it
    // on by a whole step.
    long long first_tick = frame.first_second + (step - frame.first_second % step) % step;
    for (long long second = first_tick; second <= frame.last_second; second += step) {
        const double x = x_of(frame, second);
        svg += "<line x1=\"" + number(x, 1) + "\" x2=\"" + number(x, 1) + "\" y1=\"" + number(PLOT_TOP, 1) +
               "\" y2=\"" + number(PLOT_TOP + PLOT_HEIGHT + TICK_LENGTH, 1) + "\" stroke=\"#dddddd\"/>\n";
        char label[LABEL_SIZE];
        format_local_seconds(second, format, label, sizeof label);
        svg += text_element(x, PLOT_TOP + PLOT_HEIGHT + 20, "middle", label);
    }
    svg += text_element(PLOT_LEFT + PLOT_WIDTH / 2.0, PLOT_TOP + PLOT_HEIGHT + 45, "middle", "local time");
    return svg + "</g>\n";
}

static std::string series_lines(const plot_frame& frame, const std::vector<plot_series>& series) {
    std::string svg = "<g class=\"series\" fill=\"none\" stroke-width=\"1.5\" stroke-linejoin=\"round\">\n";
    for (size_t k = 0; k < series.size(); ++k) {
        // Colours cycle, so with more than ten series, series k and k + 10 share one.
        const char* colour = SERIES_COLOURS[k % (sizeof SERIES_COLOURS / sizeof SERIES_COLOURS[0])];
        std::string points;
        // Points follow the samples' log order, not a sort by time.
        for (const log_record* sample : series[k].samples) {
            if (!points.empty())
                points += ' ';
            points += number(x_of(frame, sample->local_seconds), 1) + "," +
                      number(y_of(frame, double(sample->kilobytes) / frame.unit.kilobytes), 1);
        }
        // Even one sample gets a polyline; the circle below splits that lone "x,y" text at its
        // comma, so the dot sits exactly on the written point.
        svg += "<polyline stroke=\"" + std::string(colour) + "\" points=\"" + points + "\"/>\n";
        // A line of one point has no length to draw.
        if (series[k].samples.size() == 1)
            svg += "<circle cx=\"" + points.substr(0, points.find(',')) + "\" cy=\"" +
                   points.substr(points.find(',') + 1) + "\" r=\"2.5\" fill=\"" + colour + "\"/>\n";
    }
    return svg + "</g>\n";
}

static std::string legend(const std::vector<plot_series>& series) {
    std::string svg = "<g class=\"legend\">\n";
    for (size_t k = 0; k < series.size(); ++k) {
        const char* colour = SERIES_COLOURS[k % (sizeof SERIES_COLOURS / sizeof SERIES_COLOURS[0])];
        // Rows run down from the plot's top edge; svg_plot grows the picture's height when the
        // rows outrun the plot.
        const double y = PLOT_TOP + k * LEGEND_ROW;
        svg += "<line x1=\"" + number(LEGEND_LEFT, 1) + "\" x2=\"" + number(LEGEND_LEFT + LEGEND_SWATCH, 1) +
               "\" y1=\"" + number(y, 1) + "\" y2=\"" + number(y, 1) + "\" stroke=\"" + colour +
               "\" stroke-width=\"3\"/>\n";
        svg += text_element(LEGEND_LEFT + LEGEND_SWATCH + 6, y + 4, "start",
                            series[k].name + " (" + std::to_string(series[k].pid) + ")");
    }
    return svg + "</g>\n";
}

// Dereferences the minmax results, so `records` must not be empty.
static plot_frame frame_for(const std::vector<log_record>& records) {
    auto [earliest, latest] =
        std::minmax_element(records.begin(), records.end(),
                            [](const log_record& a, const log_record& b) { return a.local_seconds < b.local_seconds; });
    uint64_t largest = 0;
    for (const log_record& record : records)
        largest = std::max(largest, record.kilobytes);
    plot_frame frame{earliest->local_seconds,
                     latest->local_seconds,
                     earliest->local_seconds,
                     latest->local_seconds,
                     size_unit_for(largest),
                     0.0,
                     0.0};
    // Example: every record at 5000 becomes 4970..5030, a 60 s span, which time_step gives ticks
    // of 10 s.
    if (frame.first_second == frame.last_second) {
        frame.first_second -= SINGLE_MOMENT_HALF_SPAN;
        frame.last_second += SINGLE_MOMENT_HALF_SPAN;
    }
    // Example: largest 1,572,864 KB is 1.5 GB, step 0.5, top_value 1.5; a top of 7.3 gets step 2
    // and top_value ceil(3.65) × 2 = 8.
    double top = double(largest) / frame.unit.kilobytes;
    // All sizes zero would make y_of divide by zero; a top of 1 gives step 0.2 and top_value 1.
    if (top <= 0.0)
        top = 1.0;
    frame.value_step = value_step(top);
    frame.top_value = std::ceil(top / frame.value_step) * frame.value_step;
    return frame;
}

std::string svg_plot(const std::vector<log_record>& records) {
    const plot_frame frame = frame_for(records);
    const std::vector<plot_series> series = group_by_process(records);
    // The plot needs 50 + 340 + 70 = 460. The legend needs 50 + 18 per series + 18, which first
    // exceeds that at 22 series (464).
    const int height = std::max<int>(PLOT_TOP + PLOT_HEIGHT + BOTTOM_MARGIN,
                                     PLOT_TOP + static_cast<int>(series.size()) * LEGEND_ROW + LEGEND_ROW);
    char first[LABEL_SIZE];
    char last[LABEL_SIZE];
    // The title shows the actual record times, never the widened range.
    format_local_seconds(frame.earliest_record, LONG_TIME_FORMAT, first, sizeof first);
    format_local_seconds(frame.latest_record, LONG_TIME_FORMAT, last, sizeof last);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) + " " + std::to_string(height) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    // Painted first, so everything else sits on white.
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += text_element(WIDTH / 2.0, 28, "middle", std::string("Working set from ") + first + " to " + last,
                        " font-size=\"16\" class=\"title\"");
    svg += value_axis(frame);
    svg += time_axis(frame);
    // The border goes over the gridlines but under the series lines, which are drawn next.
    svg += "<rect x=\"" + std::to_string(PLOT_LEFT) + "\" y=\"" + std::to_string(PLOT_TOP) + "\" width=\"" +
           std::to_string(PLOT_WIDTH) + "\" height=\"" + std::to_string(PLOT_HEIGHT) +
           "\" fill=\"none\" stroke=\"#444444\"/>\n";
    svg += series_lines(frame, series);
    svg += legend(series);
    return svg + "</svg>\n";
}
