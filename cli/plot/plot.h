// kelda-log plot: a log file drawn as an SVG picture, with each name's
// fitted line and verdict.
#pragma once

#include "cli/text/diagnostic.h"

#include <cstddef>
#include <string>

// More lines than this are not told apart, nor is their legend read: the
// series with the highest peaks are drawn, and the rest counted.
constexpr size_t MOST_DRAWN_SERIES = 20;

struct plot_options {
    std::string log_path;
    std::string svg_path;
    // A line for each name's total too.
    bool totals = false;
    // Every series, however many.
    bool all_series = false;
    // Left out of the verdicts at each segment's start, as report does.
    long long warm_up_seconds = 0;
};

// Reads the log, reports on standard error what it could not read and how
// many series it left out, writes the picture and prints its path; the exit
// status, ok, or failure when the log could not be read, held nothing to
// draw, or the picture could not be written.
exit_status run_plot(const plot_options& options);
