/*
 * Builds a plot's SVG text by string concatenation. frame_for fixes both axes from the plot's
 * earliest, latest and largest values. value_axis and time_axis draw grid lines and labels around
 * the fixed plot rectangle. series_lines draws each line's segments as polylines placed by x_of
 * and y_of, and legend lists the lines beside the plot. A line's colour comes from its position
 * among the lines through colour_of, so a line and its legend entry match; totals are dashed and
 * thicker. The page grows taller when the legend needs more rows than the plot's height holds.
 */
#include "cli/plot/svg_plot.h"

#include "cli/plot/time_ticks.h"
#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "proclog/log_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

static const int WIDTH = 960;
static const int PLOT_LEFT = 90;
static const int PLOT_TOP = 50;
static const int PLOT_WIDTH = 620;
static const int PLOT_HEIGHT = 340;
static const int BOTTOM_MARGIN = 70;
// The legend starts 30 units past the plot's right edge, at 740, which leaves 220 of the 960 width
// for swatches and names.
static const int LEGEND_LEFT = PLOT_LEFT + PLOT_WIDTH + 30;
static const int LEGEND_ROW = 18;
static const int LEGEND_SWATCH = 20;
static const int TICK_LENGTH = 5;
// Enough ticks to read a value off, few enough that labels never collide.
static const int MOST_VALUE_TICKS = 6;
// A single moment is drawn over a minute, so the one tick has a place.
static const long long SINGLE_MOMENT_HALF_SPAN = 30;
static const char TOTAL_DASHES[] = "6 3";
// Colours that stay apart from each other on white and for most colour-blind eyes.
static const char* const SERIES_COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                             "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};
static const int TITLE_TIME_BUFFER_SIZE = 64;
static const int NUMBER_SIZE = 32;

// snprintf truncates to NUMBER_SIZE - 1 characters rather than write past the buffer.
static std::string number(double value, int decimals) {
    char text[NUMBER_SIZE];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 1, 2 or 5 times a power of ten, so that at most MOST_VALUE_TICKS steps
// cover the top value.
static double value_step(double top) {
    // For a top of 700, rough is 116.67 and power is 100. 1 × 100 falls short and 2 × 100 reaches
    // it, so the step is 200.
    double rough = top / MOST_VALUE_TICKS;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough)
            return factor * power;
    // For a positive rough, 10 times its floored power of ten already exceeds it, so this line is
    // only a fallback after the loop.
    return 10.0 * power;
}

// What the axes span: the first and last second drawn (a single moment is
// widened), the top value in the unit and the step between value ticks.
struct plot_frame {
    // The first and last sample times, kept for the title, while first_second and last_second may
    // be widened around a single moment.
    long long earliest_record;
    long long latest_record;
    long long first_second;
    long long last_second;
    size_unit unit;
    double value_step;
    double top_value;
};

static double x_of(const plot_frame& frame, long long second) {
    // first_second maps to PLOT_LEFT and last_second to the plot's right edge. frame_for widens a
    // single moment, so the divisor is not zero.
    return PLOT_LEFT +
           PLOT_WIDTH * double(second - frame.first_second) / double(frame.last_second - frame.first_second);
}

static double y_of(const plot_frame& frame, double value) {
    // SVG's y grows downwards, hence 1 minus the share: 0 lands on the bottom edge and top_value
    // on the top edge.
    return PLOT_TOP + PLOT_HEIGHT * (1.0 - value / frame.top_value);
}

static std::string text_element(double x, double y, const char* anchor, const std::string& text,
                                const std::string& extra = "") {
    return "<text x=\"" + number(x, 1) + "\" y=\"" + number(y, 1) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           xml_escaped(text) + "</text>\n";
}

static std::string value_axis(const plot_frame& frame) {
    const double step = frame.value_step;
    // Decimals enough to show the step: 0.2 gives ceil(0.699) = 1 and 0.05 gives ceil(1.301) = 2.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    std::string svg = "<g class=\"value-axis\">\n";
    // The small tolerance keeps the top tick when k × step lands a hair above top_value in
    // floating point.
    for (int k = 0; k * step <= frame.top_value * (1.0 + 1e-9); ++k) {
        const double y = y_of(frame, k * step);
        svg += "<line x1=\"" + number(PLOT_LEFT - TICK_LENGTH, 1) + "\" x2=\"" + number(PLOT_LEFT + PLOT_WIDTH, 1) +
               "\" y1=\"" + number(y, 1) + "\" y2=\"" + number(y, 1) + "\" stroke=\"#dddddd\"/>\n";
        // Labels sit right-aligned just left of the ticks, 4 units lower to centre the text on the
        // line; the zero tick is written as plain 0.
        svg += text_element(PLOT_LEFT - 2 * TICK_LENGTH, y + 4, "end",
                            (k == 0 ? std::string("0") : number(k * step, decimals)) + " " + frame.unit.name);
    }
    const double middle = PLOT_TOP + PLOT_HEIGHT / 2.0;
    // Rotated a quarter turn about its own anchor so that it reads upwards along the left margin.
    svg += text_element(22, middle, "middle", "working set", " transform=\"rotate(-90 22 " + number(middle, 1) + ")\"");
    return svg + "</g>\n";
}

static std::string time_axis(const plot_frame& frame) {
    std::string svg = "<g class=\"time-axis\">\n";
    // Each mark gets a grid line down through the plot and a tick below it, labelled underneath.
    for (const time_tick& tick : time_ticks(frame.first_second, frame.last_second)) {
        const double x = x_of(frame, tick.local_seconds);
        svg += "<line x1=\"" + number(x, 1) + "\" x2=\"" + number(x, 1) + "\" y1=\"" + number(PLOT_TOP, 1) +
               "\" y2=\"" + number(PLOT_TOP + PLOT_HEIGHT + TICK_LENGTH, 1) + "\" stroke=\"#dddddd\"/>\n";
        svg += text_element(x, PLOT_TOP + PLOT_HEIGHT + 20, "middle", tick.label);
    }
    svg += text_element(PLOT_LEFT + PLOT_WIDTH / 2.0, PLOT_TOP + PLOT_HEIGHT + 45, "middle", "local time");
    return svg + "</g>\n";
}

static const char* colour_of(size_t line) {
    return SERIES_COLOURS[line % (sizeof SERIES_COLOURS / sizeof SERIES_COLOURS[0])];
}

// One polyline a segment, so that nothing is drawn across a new run, a gap
// or a step back in time; a segment of one point is a dot.
static std::string segment_shapes(const plot_frame& frame, const std::vector<plot_point>& points, const char* colour) {
    std::string coordinates;
    for (const plot_point& point : points) {
        if (!coordinates.empty())
            coordinates += ' ';
        coordinates += number(x_of(frame, point.local_seconds), 1) + "," +
                       number(y_of(frame, double(point.kilobytes) / frame.unit.kilobytes), 1);
    }
    // A single point gets a filled circle too. Its centre is split back out of the one coordinate
    // pair at its comma.
    std::string svg = "<polyline points=\"" + coordinates + "\"/>\n";
    if (points.size() == 1)
        svg += "<circle cx=\"" + coordinates.substr(0, coordinates.find(',')) + "\" cy=\"" +
               coordinates.substr(coordinates.find(',') + 1) + "\" r=\"2.5\" fill=\"" + colour + "\"/>\n";
    return svg;
}

static std::string series_lines(const plot_frame& frame, const plot_lines& plot) {
    std::string svg = "<g class=\"series\" fill=\"none\" stroke-linejoin=\"round\">\n";
    for (size_t k = 0; k < plot.lines.size(); ++k) {
        const plot_line& line = plot.lines[k];
        svg +=
            "<g stroke=\"" + std::string(colour_of(k)) + "\"" +
            (line.total ? " stroke-width=\"2.5\" stroke-dasharray=\"" + std::string(TOTAL_DASHES) + "\" class=\"total\""
                        : " stroke-width=\"1.5\"") +
            ">\n";
        for (const std::vector<plot_bucket>& segment : line.segments)
            svg += segment_shapes(frame, segment_points(segment), colour_of(k));
        svg += "</g>\n";
    }
    return svg + "</g>\n";
}

static std::string legend_text(const plot_line& line) {
    return visible_text(line.name) + (line.total ? " (total)" : " (" + std::to_string(line.pid) + ")");
}

static std::string legend(const plot_lines& plot) {
    std::string svg = "<g class=\"legend\">\n";
    for (size_t k = 0; k < plot.lines.size(); ++k) {
        // Rows start at the plot's top, LEGEND_ROW apart, so entry k sits at 50 + 18k.
        const double y = PLOT_TOP + k * LEGEND_ROW;
        svg +=
            "<line x1=\"" + number(LEGEND_LEFT, 1) + "\" x2=\"" + number(LEGEND_LEFT + LEGEND_SWATCH, 1) + "\" y1=\"" +
            number(y, 1) + "\" y2=\"" + number(y, 1) + "\" stroke=\"" + colour_of(k) + "\" stroke-width=\"3\"" +
            (plot.lines[k].total ? " stroke-dasharray=\"" + std::string(TOTAL_DASHES) + "\"" : std::string()) + "/>\n";
        svg += text_element(LEGEND_LEFT + LEGEND_SWATCH + 6, y + 4, "start", legend_text(plot.lines[k]));
    }
    return svg + "</g>\n";
}

static plot_frame frame_for(const plot_lines& plot) {
    // First and last second start as the records' own span; unit is chosen from the largest value
    // in kilobytes, and the step and top are filled in below.
    plot_frame frame{plot.earliest, plot.latest, plot.earliest, plot.latest, size_unit_for(double(plot.largest)),
                     0.0,           0.0};
    // One moment would make x_of divide by zero; widening by 30 seconds each side gives a
    // one-minute axis.
    if (frame.first_second == frame.last_second) {
        frame.first_second -= SINGLE_MOMENT_HALF_SPAN;
        frame.last_second += SINGLE_MOMENT_HALF_SPAN;
    }
    double top = double(plot.largest) / frame.unit.kilobytes;
    // A largest value of 0 still gets a top of 1 unit, which keeps value_step's logarithm and
    // y_of's division finite.
    if (top <= 0.0)
        top = 1.0;
    frame.value_step = value_step(top);
    // The top is rounded up to a whole number of steps: 700 with a step of 200 gives 800, so the
    // ticks run 0 to 800.
    frame.top_value = std::ceil(top / frame.value_step) * frame.value_step;
    return frame;
}

std::string svg_plot(const plot_lines& plot) {
    const plot_frame frame = frame_for(plot);
    // The plot needs 50 + 340 + 70 = 460; with 30 lines the legend needs 50 + 30 × 18 + 18 = 608,
    // so the page grows to 608.
    const int height = std::max<int>(PLOT_TOP + PLOT_HEIGHT + BOTTOM_MARGIN,
                                     PLOT_TOP + static_cast<int>(plot.lines.size()) * LEGEND_ROW + LEGEND_ROW);
    char first[TITLE_TIME_BUFFER_SIZE];
    char last[TITLE_TIME_BUFFER_SIZE];
    // The title uses the records' real span, not a widened frame.
    format_local_seconds(frame.earliest_record, TIMESTAMP_FORMAT, first, sizeof first);
    format_local_seconds(frame.latest_record, TIMESTAMP_FORMAT, last, sizeof last);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) + " " + std::to_string(height) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += text_element(WIDTH / 2.0, 28, "middle", std::string("Working set from ") + first + " to " + last,
                        " font-size=\"16\" class=\"title\"");
    svg += value_axis(frame);
    svg += time_axis(frame);
    svg += "<rect x=\"" + std::to_string(PLOT_LEFT) + "\" y=\"" + std::to_string(PLOT_TOP) + "\" width=\"" +
           std::to_string(PLOT_WIDTH) + "\" height=\"" + std::to_string(PLOT_HEIGHT) +
           "\" fill=\"none\" stroke=\"#444444\"/>\n";
    svg += series_lines(frame, plot);
    svg += legend(plot);
    return svg + "</svg>\n";
}
