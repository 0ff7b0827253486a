// kelda-log report: what the logs say of each process and each name, with a
// verdict on whether the name's memory grows.
#pragma once

#include "cli/text/diagnostic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The warm-up that report leaves out of the growth fit by default: a few
// minutes in which a program fills its caches.
constexpr long long DEFAULT_WARM_UP_SECONDS = 300;

struct report_options {
    // The logs read, in order.
    std::vector<std::string> log_paths;
    long long warm_up_seconds = DEFAULT_WARM_UP_SECONDS;
    // Tab-separated fields for scripts rather than the table.
    bool tab_separated = false;
    // The limits that make report fail; none when not given.
    std::optional<uint64_t> fail_over_kilobytes;
    std::optional<double> fail_growth_kilobytes_per_hour;
};

// Reads the logs, prints the table (or the tab-separated fields), says on
// standard error which names crossed a limit, and returns the exit status:
// ok, failure when a log could not be read, or limit_crossed.
exit_status run_report(const report_options& options);
