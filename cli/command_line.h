// What kelda-log was asked to do, read from its arguments: one command with
// its own options, or a request for the help or the version.
#pragma once

#include "cli/plot/plot.h"
#include "cli/record/record.h"
#include "cli/report/report.h"

#include <string>
#include <variant>

extern const char USAGE_TEXT[];

struct help_request {};
struct version_request {};

using command_line = std::variant<help_request, version_request, record_options, plot_options, report_options>;

// Reads the arguments after the program's name. On a mistake it returns
// false and says what was wrong in `error`.
bool parse_command_line(int argc, const char* const* argv, command_line& parsed, std::string& error);
