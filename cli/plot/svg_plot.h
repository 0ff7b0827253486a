// The picture of a log: working set against local time, one line a process
// and, when asked, one a name's total; a line is broken wherever its series
// is cut into segments.
#pragma once

#include "cli/plot/plot_lines.h"

#include <cstdint>
#include <string>

struct size_unit {
    const char* name;
    uint64_t kilobytes;
};
// KB, MB or GB: the largest in which the biggest size is still at least 1.
size_unit size_unit_for(uint64_t largest_kilobytes);

// A self-contained SVG document; `plot` must hold a sample.
std::string svg_plot(const plot_lines& plot);
