/*
 * Converts the program's arguments to UTF-8, parses them into one command, and runs that command.
 * Record, plot and report each go to their own runner, whose status becomes the exit code. A
 * version request prints the version line, and any other parsed command prints the usage text;
 * both succeed. A parse failure prints the error, then the usage text on standard error, and exits
 * with the usage status.
 */
#include "cli/command_line.h"
#include "cli/text/diagnostic.h"
#include "platform/console_text.h"
#include "platform/utf8_names.h"

#include "kelda_version.h"

#include <string>
#include <vector>

static exit_status run_command(const command_line& command) {
    if (const record_options* record = std::get_if<record_options>(&command))
        return run_record(*record);
    if (const plot_options* plot = std::get_if<plot_options>(&command))
        return run_plot(*plot);
    if (const report_options* report = std::get_if<report_options>(&command))
        return run_report(*report);
    if (std::holds_alternative<version_request>(command))
        write_text(stdout, "kelda-log " KELDA_RELEASE_VERSION "\n");
    else
        write_text(stdout, USAGE_TEXT);
    return exit_status::ok;
}

int main(int argc, char** argv) {
    // Names are compared with the scan's, and files opened by their names,
    // in UTF-8 on every system.
    const std::vector<std::string> arguments = arguments_in_utf8(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    // A trailing null, as argv has, after the counted arguments; the pointers point into
    // `arguments`, which outlives the parse.
    pointers.push_back(nullptr);
    command_line command;
    std::string error;
    if (!parse_command_line(static_cast<int>(arguments.size()), pointers.data(), command, error)) {
        print_diagnostic("%s", error.c_str());
        write_text(stderr, USAGE_TEXT);
        return static_cast<int>(exit_status::usage);
    }
    return static_cast<int>(run_command(command));
}
