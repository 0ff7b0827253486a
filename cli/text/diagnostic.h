// How kelda-log ends and what it says: the one set of exit statuses, the one
// printer of its messages on standard error, each a line under the
// program's name, and the printer of everything else it prints. All of it
// reaches the console through write_text (platform/console_text.h), which
// shows UTF-8 right on every system.
#pragma once

#include <cstdio>

enum class exit_status {
    ok = 0,
    // A log that could not be read or held nothing, a file that could not be
    // written.
    failure = 1,
    // Arguments that make no sense.
    usage = 2,
    // report: a name crossed --fail-over or --fail-growth, told apart from a
    // failure so that a script can act on it.
    limit_crossed = 3,
};

// Writes "kelda-log: ", the text that `format` makes of the arguments (as
// printf does) and a line end to standard error, in one write.
[[gnu::format(gnu_printf, 1, 2)]] void print_diagnostic(const char* format, ...);
// Writes the text that `format` makes of the arguments (as printf does) to
// `stream`, stdout or stderr.
[[gnu::format(gnu_printf, 2, 3)]] void print_text(std::FILE* stream, const char* format, ...);
