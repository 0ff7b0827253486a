// kelda-log record: the window program's log step on a clock of its own,
// for one or several names, and the metrics made from the same scan.
#pragma once

#include "cli/command_line.h"

// Ticks every interval until the count is reached or a stop is requested,
// and returns the exit status: 0, or 1 at once when the metrics file's
// folder cannot take it.
int run_record(const command_line& options);
