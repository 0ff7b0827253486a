// kelda-log record: the window program's log step on a clock of its own.
#pragma once

#include "cli/command_line.h"

// Ticks every interval until the count is reached or a stop is requested,
// and returns the exit status, 0.
int run_record(const command_line& options);
