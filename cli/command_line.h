// What kelda-log was asked to do, read from its arguments.
#pragma once

#include "graph/refresh_interval.h"

#include <string>

// The status for arguments that make no sense, as most commands use.
constexpr int USAGE_STATUS = 2;
extern const char USAGE_TEXT[];

enum class command_kind { record, plot, help, version };

struct command_line {
    command_kind command = command_kind::help;
    std::string process_name;
    int interval_seconds = DEFAULT_INTERVAL_SECONDS;
    bool tab_separated = false;
    // 0: until stopped.
    long tick_count = 0;
    // The log written by record and read by plot.
    std::string log_path;
    // Empty: no metrics file.
    std::string prometheus_path;
    std::string svg_path;
};

// Reads the arguments after the program's name. On a mistake it returns
// false and says what was wrong in `error`.
bool parse_command_line(int argc, const char* const* argv, command_line& parsed, std::string& error);
