// The picture of a log: memory against local time, one line a process and,
// when asked, one a name's total; a line is broken wherever its series is
// cut into segments. Over them each name's fitted line and its verdict, and
// the warm-up the verdicts left out shaded.
#pragma once

#include "cli/plot/plot_lines.h"
#include "cli/plot/plot_style.h"
#include "cli/report/trend.h"

#include <cstddef>
#include <string>
#include <vector>

// A name's verdict as the picture shows it.
struct name_overlay {
    std::string name;
    std::string colour;
    // "growing +60.0 MB/h" and what it was judged on: "total", "each run",
    // "process 4242".
    std::string verdict;
    std::string judged;
    // In local seconds; none where a line through the samples would not
    // show the shape (a step, a cache filling up).
    std::vector<fitted_piece> fitted;
    // Where the verdict is written: the end of the fitted line, or of the
    // samples judged.
    double label_seconds = 0;
    double label_kilobytes = 0;
};

struct plot_picture {
    const plot_lines* plot = nullptr;
    // The lines drawn, as places in plot->lines, in the legend's order, and
    // the style of each.
    std::vector<size_t> drawn;
    std::vector<line_style> styles;
    std::vector<name_overlay> names;
    long long warm_up_seconds = 0;
    // The series not drawn.
    size_t left_out = 0;
};

// A self-contained SVG document; the plot must hold a sample and the picture
// draw a line.
std::string svg_plot(const plot_picture& picture);
