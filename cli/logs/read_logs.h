// The logs that report and plot read, in the order given, cut into series
// and segments, with what could not be read said on standard error.
#pragma once

#include "cli/logs/log_segments.h"

#include <string>
#include <vector>

// Hands on every sample of the logs; each file begins a run of its own.
// False, having said why, when a file cannot be read, is no log, or when the
// logs hold no log line at all.
bool read_logs(const std::vector<std::string>& paths, const sample_taker& take);
