// The picture of a log: working set against local time, one line a process.
#pragma once

#include "cli/log_reader.h"

#include <cstdint>
#include <string>
#include <vector>

struct size_unit {
    const char* name;
    uint64_t kilobytes;
};
// KB, MB or GB: the largest in which the biggest size is still at least 1.
size_unit size_unit_for(uint64_t largest_kilobytes);

// One process's samples, in the order of the log.
struct plot_series {
    std::string name;
    uint32_t pid;
    std::vector<const log_record*> samples;
};
// A series per process, told apart by name and id, in order of first sight.
std::vector<plot_series> group_by_process(const std::vector<log_record>& records);

// A self-contained SVG document; `records` must not be empty.
std::string svg_plot(const std::vector<log_record>& records);
