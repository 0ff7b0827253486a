// The picture of a log: working set against local time, one line a process
// and, when asked, one a name's total; a line is broken wherever its series
// is cut into segments.
#pragma once

#include "cli/plot/plot_lines.h"

#include <string>

// A self-contained SVG document; `plot` must hold a sample.
std::string svg_plot(const plot_lines& plot);
