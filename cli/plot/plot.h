// kelda-log plot: a log file drawn as an SVG picture.
#pragma once

#include "cli/command_line.h"

// Reads the log, reports on standard error what it could not read, writes
// the picture and prints its path; the exit status, 0, or 1 when the log
// could not be read, held nothing to draw, or the picture could not be
// written.
int run_plot(const command_line& options);
