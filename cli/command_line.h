// What kelda-log was asked to do, read from its arguments.
#pragma once

#include "graph/refresh_interval.h"
#include "proclog/log_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The status for arguments that make no sense, as most commands use.
constexpr int USAGE_STATUS = 2;
extern const char USAGE_TEXT[];

enum class command_kind { record, plot, report, help, version };

// The warm-up that report leaves out of the growth fit by default: a few
// minutes in which a program fills its caches.
constexpr long long DEFAULT_WARM_UP_SECONDS = 300;

struct command_line {
    command_kind command = command_kind::help;
    // The names record looks for, in one pass.
    std::vector<std::string> process_names;
    int interval_seconds = DEFAULT_INTERVAL_SECONDS;
    log_format format = log_format::table;
    // 0: until stopped.
    long tick_count = 0;
    // The log written by record (empty: metrics only) and read by plot.
    std::string log_path;
    // Empty: no metrics file.
    std::string prometheus_path;
    std::string svg_path;
    // plot: a line for each name's total too.
    bool totals = false;
    // The logs report reads, in order.
    std::vector<std::string> log_paths;
    long long warm_up_seconds = DEFAULT_WARM_UP_SECONDS;
    bool tsv = false;
    // The limits that make report fail; none when not given.
    std::optional<uint64_t> fail_over_kilobytes;
    std::optional<double> fail_growth_kilobytes_per_hour;
};

// Reads the arguments after the program's name. On a mistake it returns
// false and says what was wrong in `error`.
bool parse_command_line(int argc, const char* const* argv, command_line& parsed, std::string& error);
