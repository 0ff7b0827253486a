// kelda-log report: what the logs say of each process and each name, with a
// verdict on the shape its memory takes: whether it leaks.
#pragma once

#include "cli/text/diagnostic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// None by default: the verdicts tell a cache filling up or a start-up step
// from a leak by their shape, and any warm-up hides the first runs of a
// program that restarts often. --warm-up leaves out a start that is of no
// interest, such as one that loads its data in several steps.
constexpr long long DEFAULT_WARM_UP_SECONDS = 0;

struct report_options {
    // The logs read, in order.
    std::vector<std::string> log_paths;
    long long warm_up_seconds = DEFAULT_WARM_UP_SECONDS;
    // Tab-separated fields for scripts rather than the table.
    bool tab_separated = false;
    // The limits that make report fail, for each name's total, its
    // processes taken together and each process; none when not given.
    std::optional<uint64_t> fail_over_kilobytes;
    std::optional<double> fail_growth_kilobytes_per_hour;
};

// Reads the logs, prints the table (or the tab-separated fields), says on
// standard error which names crossed a limit, and returns the exit status:
// ok, failure when a log could not be read, or limit_crossed.
exit_status run_report(const report_options& options);
