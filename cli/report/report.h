// kelda-log report: what the logs say of each process and each name, with a
// verdict on whether the name's memory grows.
#pragma once

#include "cli/command_line.h"

// The status when a name crossed --fail-over or --fail-growth, so that a
// script can tell it from a log that could not be read (1).
constexpr int LIMIT_CROSSED_STATUS = 3;

// Reads the logs, prints the table (or the tab-separated fields), says on
// standard error which names crossed a limit, and returns the exit status.
int run_report(const command_line& options);
