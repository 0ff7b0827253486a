#include "cli/plot/svg_plot.h"

#include "cli/plot/time_ticks.h"
#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "proclog/log_time.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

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
// A single moment is drawn over a minute, so the one tick has a place.
static const long long SINGLE_MOMENT_HALF_SPAN = 30;
static const char WARM_UP_FILL[] = "#ececec";
static const char FITTED_DASHES[] = "1 3";
static const double FITTED_WIDTH = 2.5;
// A verdict is written this far above the end of its line, and no nearer
// than a line of text to the one above it.
static const double LABEL_RISE = 6;
static const double LABEL_HEIGHT = 14;
static const int TITLE_TIME_BUFFER_SIZE = 64;
static const int NUMBER_SIZE = 32;

static std::string number(double value, int decimals) {
    char text[NUMBER_SIZE];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 1, 2 or 5 times a power of ten, so that at most MOST_VALUE_TICKS steps
// cover the top value.
static double value_step(double top) {
    double rough = top / MOST_VALUE_TICKS;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough)
            return factor * power;
    return 10.0 * power;
}

// What the axes span: the first and last second drawn (a single moment is
// widened), the top value in the unit and the step between value ticks.
struct plot_frame {
    long long earliest_record;
    long long latest_record;
    long long first_second;
    long long last_second;
    size_unit unit;
    double value_step;
    double top_value;
};

static double x_of(const plot_frame& frame, long long second) {
    return PLOT_LEFT +
           PLOT_WIDTH * double(second - frame.first_second) / double(frame.last_second - frame.first_second);
}

static double y_of(const plot_frame& frame, double value) {
    return PLOT_TOP + PLOT_HEIGHT * (1.0 - value / frame.top_value);
}

static std::string text_element(double x, double y, const char* anchor, const std::string& text,
                                const std::string& extra = "") {
    return "<text x=\"" + number(x, 1) + "\" y=\"" + number(y, 1) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           xml_escaped(text) + "</text>\n";
}

static std::string value_axis(const plot_frame& frame, const char* quantity) {
    const double step = frame.value_step;
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    std::string svg = "<g class=\"value-axis\">\n";
    for (int k = 0; k * step <= frame.top_value * (1.0 + 1e-9); ++k) {
        const double y = y_of(frame, k * step);
        svg += "<line x1=\"" + number(PLOT_LEFT - TICK_LENGTH, 1) + "\" x2=\"" + number(PLOT_LEFT + PLOT_WIDTH, 1) +
               "\" y1=\"" + number(y, 1) + "\" y2=\"" + number(y, 1) + "\" stroke=\"#dddddd\"/>\n";
        svg += text_element(PLOT_LEFT - 2 * TICK_LENGTH, y + 4, "end",
                            (k == 0 ? std::string("0") : number(k * step, decimals)) + " " + frame.unit.name);
    }
    const double middle = PLOT_TOP + PLOT_HEIGHT / 2.0;
    svg += text_element(22, middle, "middle", quantity, " transform=\"rotate(-90 22 " + number(middle, 1) + ")\"");
    return svg + "</g>\n";
}

static std::string time_axis(const plot_frame& frame) {
    std::string svg = "<g class=\"time-axis\">\n";
    for (const time_tick& tick : time_ticks(frame.first_second, frame.last_second)) {
        const double x = x_of(frame, tick.local_seconds);
        svg += "<line x1=\"" + number(x, 1) + "\" x2=\"" + number(x, 1) + "\" y1=\"" + number(PLOT_TOP, 1) +
               "\" y2=\"" + number(PLOT_TOP + PLOT_HEIGHT + TICK_LENGTH, 1) + "\" stroke=\"#dddddd\"/>\n";
        svg += text_element(x, PLOT_TOP + PLOT_HEIGHT + 20, "middle", tick.label);
    }
    svg += text_element(PLOT_LEFT + PLOT_WIDTH / 2.0, PLOT_TOP + PLOT_HEIGHT + 45, "middle", "local time");
    return svg + "</g>\n";
}

// One polyline a segment, so that nothing is drawn across a new run, a gap
// or a step back in time; a segment of one point is a dot.
static std::string segment_shapes(const plot_frame& frame, const std::vector<plot_point>& points,
                                  const std::string& colour) {
    std::string coordinates;
    for (const plot_point& point : points) {
        if (!coordinates.empty())
            coordinates += ' ';
        coordinates += number(x_of(frame, point.local_seconds), 1) + "," +
                       number(y_of(frame, double(point.kilobytes) / frame.unit.kilobytes), 1);
    }
    std::string svg = "<polyline points=\"" + coordinates + "\"/>\n";
    if (points.size() == 1)
        svg += "<circle cx=\"" + coordinates.substr(0, coordinates.find(',')) + "\" cy=\"" +
               coordinates.substr(coordinates.find(',') + 1) + "\" r=\"2.5\" fill=\"" + colour + "\"/>\n";
    return svg;
}

static std::string stroke_of(const line_style& style) {
    std::string stroke = "stroke=\"" + style.colour + "\" stroke-width=\"" + number(style.width, 1) + "\"";
    if (!style.dashes.empty())
        stroke += " stroke-dasharray=\"" + style.dashes + "\"";
    return stroke;
}

static const char CLIP[] = " clip-path=\"url(#plot-area)\"";

static std::string series_lines(const plot_frame& frame, const plot_picture& picture) {
    std::string svg = std::string("<g class=\"series\" fill=\"none\" stroke-linejoin=\"round\"") + CLIP + ">\n";
    for (size_t k = 0; k < picture.drawn.size(); ++k) {
        const plot_line& line = picture.plot->lines[picture.drawn[k]];
        svg += "<g " + stroke_of(picture.styles[k]) + (line.total ? " class=\"total\"" : "") + ">\n";
        for (const std::vector<plot_bucket>& segment : line.segments)
            svg += segment_shapes(frame, segment_points(segment), picture.styles[k].colour);
        svg += "</g>\n";
    }
    return svg + "</g>\n";
}

// Each name's fitted line over the time it was fitted, dotted in its
// colour.
static std::string fitted_lines(const plot_frame& frame, const plot_picture& picture) {
    std::string svg = std::string("<g class=\"fitted\" fill=\"none\" stroke-linecap=\"round\"") + CLIP + ">\n";
    for (const name_overlay& name : picture.names) {
        if (name.fitted.empty())
            continue;
        svg += "<g stroke=\"" + name.colour + "\" stroke-width=\"" + number(FITTED_WIDTH, 1) +
               "\" stroke-dasharray=\"" + FITTED_DASHES + "\">\n";
        for (const fitted_piece& piece : name.fitted)
            svg += "<line x1=\"" + number(x_of(frame, piece.first_seconds), 1) + "\" y1=\"" +
                   number(y_of(frame, piece.first_kilobytes / frame.unit.kilobytes), 1) + "\" x2=\"" +
                   number(x_of(frame, piece.last_seconds), 1) + "\" y2=\"" +
                   number(y_of(frame, piece.last_kilobytes / frame.unit.kilobytes), 1) + "\"/>\n";
        svg += "</g>\n";
    }
    return svg + "</g>\n";
}

// Each name's verdict beside the end of what was judged, inside the plot,
// moved down where it would cover the one above.
static std::string verdict_labels(const plot_frame& frame, const plot_picture& picture) {
    struct label {
        double y;
        const name_overlay* name;
    };
    std::vector<label> labels;
    for (const name_overlay& name : picture.names)
        labels.push_back({y_of(frame, name.label_kilobytes / frame.unit.kilobytes) - LABEL_RISE, &name});
    std::stable_sort(labels.begin(), labels.end(), [](const label& a, const label& b) { return a.y < b.y; });
    double lowest = PLOT_TOP;
    std::string svg = "<g class=\"verdict-labels\">\n";
    for (label& placed : labels) {
        placed.y = std::min(std::max(placed.y, lowest + LABEL_HEIGHT), double(PLOT_TOP + PLOT_HEIGHT) - 4);
        lowest = placed.y;
        const double x = std::min(x_of(frame, static_cast<long long>(placed.name->label_seconds)),
                                  double(PLOT_LEFT + PLOT_WIDTH) - 4);
        svg += text_element(x, placed.y, "end", placed.name->verdict, " fill=\"" + placed.name->colour + "\"");
    }
    return svg + "</g>\n";
}

// The start of each segment drawn, each once: where a warm-up began.
static std::vector<long long> segment_starts(const plot_picture& picture) {
    std::vector<long long> starts;
    for (size_t line : picture.drawn)
        for (const std::vector<plot_bucket>& segment : picture.plot->lines[line].segments)
            if (!segment.empty())
                starts.push_back(segment_points(segment).front().local_seconds);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

// What the verdicts left out at each segment's start, shaded across the
// plot.
static std::string warm_up_shades(const plot_frame& frame, const plot_picture& picture) {
    if (picture.warm_up_seconds <= 0)
        return "";
    std::string svg = std::string("<g class=\"warm-up\" fill=\"") + WARM_UP_FILL + "\"" + CLIP + ">\n";
    for (long long start : segment_starts(picture)) {
        const double left = x_of(frame, start);
        const double right = x_of(frame, std::min(start + picture.warm_up_seconds, frame.last_second));
        svg += "<rect x=\"" + number(left, 1) + "\" y=\"" + number(PLOT_TOP, 1) + "\" width=\"" +
               number(std::max(right - left, 1.0), 1) + "\" height=\"" + number(PLOT_HEIGHT, 1) + "\"/>\n";
    }
    return svg + "</g>\n";
}

static std::string legend_text(const plot_line& line) {
    return visible_text(line.name) + (line.total ? " (total)" : " (" + std::to_string(line.pid) + ")");
}

static std::string swatch(double y, const line_style& style) {
    return "<line x1=\"" + number(LEGEND_LEFT, 1) + "\" x2=\"" + number(LEGEND_LEFT + LEGEND_SWATCH, 1) + "\" y1=\"" +
           number(y, 1) + "\" y2=\"" + number(y, 1) + "\" " + stroke_of(style) + "/>\n";
}

static std::string legend(const plot_picture& picture) {
    std::string svg = "<g class=\"legend\">\n";
    for (size_t k = 0; k < picture.drawn.size(); ++k) {
        const double y = PLOT_TOP + k * LEGEND_ROW;
        svg += swatch(y, picture.styles[k]);
        svg += text_element(LEGEND_LEFT + LEGEND_SWATCH + 6, y + 4, "start",
                            legend_text(picture.plot->lines[picture.drawn[k]]));
    }
    return svg + "</g>\n";
}

// Beneath the plot, each name's verdict and what it was judged on.
static std::string verdict_list(const plot_picture& picture) {
    std::string svg = "<g class=\"verdicts\">\n";
    double y = PLOT_TOP + PLOT_HEIGHT + BOTTOM_MARGIN;
    for (const name_overlay& name : picture.names) {
        svg += text_element(PLOT_LEFT, y, "start",
                            visible_text(name.name) + ": " + name.verdict + " (" + name.judged + ")",
                            " fill=\"" + name.colour + "\"");
        y += LEGEND_ROW;
    }
    return svg + "</g>\n";
}

// The top of the value axis: the highest of the lines drawn and of the
// fitted lines' ends.
static double top_kilobytes(const plot_picture& picture) {
    double top = 0;
    for (size_t line : picture.drawn)
        top = std::max(top, double(picture.plot->lines[line].peak));
    for (const name_overlay& name : picture.names)
        for (const fitted_piece& piece : name.fitted)
            top = std::max({top, piece.first_kilobytes, piece.last_kilobytes});
    return top;
}

static plot_frame frame_for(const plot_picture& picture) {
    const plot_lines& plot = *picture.plot;
    const double largest = top_kilobytes(picture);
    plot_frame frame{plot.earliest, plot.latest, plot.earliest, plot.latest, size_unit_for(largest), 0.0, 0.0};
    if (frame.first_second == frame.last_second) {
        frame.first_second -= SINGLE_MOMENT_HALF_SPAN;
        frame.last_second += SINGLE_MOMENT_HALF_SPAN;
    }
    double top = largest / frame.unit.kilobytes;
    if (top <= 0.0)
        top = 1.0;
    frame.value_step = value_step(top);
    frame.top_value = std::ceil(top / frame.value_step) * frame.value_step;
    return frame;
}

// What the lines are: private memory where the log holds it, as the
// verdicts judge it, else the working set.
static const char* quantity_of(const plot_lines& plot) {
    if (plot.any_private)
        return plot.any_working_set ? "memory" : "private memory";
    return "working set";
}

static std::string title(const plot_frame& frame, const plot_lines& plot) {
    char first[TITLE_TIME_BUFFER_SIZE];
    char last[TITLE_TIME_BUFFER_SIZE];
    format_local_seconds(frame.earliest_record, TIMESTAMP_FORMAT, first, sizeof first);
    format_local_seconds(frame.latest_record, TIMESTAMP_FORMAT, last, sizeof last);
    std::string quantity = quantity_of(plot);
    quantity[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(quantity[0])));
    return text_element(WIDTH / 2.0, 24, "middle", quantity + " from " + first + " to " + last,
                        " font-size=\"16\" class=\"title\"");
}

// Beneath the title: what the lines are, the warm-up, and what was left out.
static std::string subtitle(const plot_picture& picture) {
    const plot_lines& plot = *picture.plot;
    std::string text = plot.any_private && plot.any_working_set
                           ? "private memory where the log holds it, else the working set"
                           : quantity_of(plot);
    text += picture.warm_up_seconds > 0 ? "; verdicts leave out the first " + human_duration(picture.warm_up_seconds) +
                                              " of each segment (shaded)"
                                        : "; verdicts on every sample, no warm-up";
    if (picture.left_out > 0)
        text += "; " + std::to_string(picture.left_out) + " series with lower peaks not drawn (--all draws them)";
    return text_element(WIDTH / 2.0, 42, "middle", text, " class=\"subtitle\"");
}

std::string svg_plot(const plot_picture& picture) {
    const plot_frame frame = frame_for(picture);
    const int height =
        std::max<int>(PLOT_TOP + PLOT_HEIGHT + BOTTOM_MARGIN + static_cast<int>(picture.names.size()) * LEGEND_ROW,
                      PLOT_TOP + static_cast<int>(picture.drawn.size()) * LEGEND_ROW + LEGEND_ROW);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) + " " + std::to_string(height) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<defs><clipPath id=\"plot-area\"><rect x=\"" + std::to_string(PLOT_LEFT) + "\" y=\"" +
           std::to_string(PLOT_TOP) + "\" width=\"" + std::to_string(PLOT_WIDTH) + "\" height=\"" +
           std::to_string(PLOT_HEIGHT) + "\"/></clipPath></defs>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += title(frame, *picture.plot);
    svg += subtitle(picture);
    svg += warm_up_shades(frame, picture);
    svg += value_axis(frame, quantity_of(*picture.plot));
    svg += time_axis(frame);
    svg += "<rect x=\"" + std::to_string(PLOT_LEFT) + "\" y=\"" + std::to_string(PLOT_TOP) + "\" width=\"" +
           std::to_string(PLOT_WIDTH) + "\" height=\"" + std::to_string(PLOT_HEIGHT) +
           "\" fill=\"none\" stroke=\"#444444\"/>\n";
    svg += series_lines(frame, picture);
    svg += fitted_lines(frame, picture);
    svg += verdict_labels(frame, picture);
    svg += legend(picture);
    svg += verdict_list(picture);
    return svg + "</svg>\n";
}
