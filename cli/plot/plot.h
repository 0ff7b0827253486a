// kelda-log plot: a log file drawn as an SVG picture.
#pragma once

#include "cli/text/diagnostic.h"

#include <string>

struct plot_options {
    std::string log_path;
    std::string svg_path;
    // A line for each name's total too.
    bool totals = false;
};

// Reads the log, reports on standard error what it could not read, writes
// the picture and prints its path; the exit status, ok, or failure when the
// log could not be read, held nothing to draw, or the picture could not be
// written.
exit_status run_plot(const plot_options& options);
