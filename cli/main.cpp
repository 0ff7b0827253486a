#include "cli/command_line.h"
#include "cli/text/diagnostic.h"
#include "platform/utf8_names.h"

#include "kelda_version.h"

#include <cstdio>
#include <string>

static exit_status run_command(command_line& command) {
    if (record_options* record = std::get_if<record_options>(&command)) {
        // Compared with the scan's names, which are UTF-8 on every system.
        for (std::string& name : record->process_names)
            name = argument_in_utf8(name.c_str());
        return run_record(*record);
    }
    if (const plot_options* plot = std::get_if<plot_options>(&command))
        return run_plot(*plot);
    if (const report_options* report = std::get_if<report_options>(&command))
        return run_report(*report);
    if (std::holds_alternative<version_request>(command))
        std::puts("kelda-log " KELDA_RELEASE_VERSION);
    else
        std::fputs(USAGE_TEXT, stdout);
    return exit_status::ok;
}

int main(int argc, char** argv) {
    command_line command;
    std::string error;
    if (!parse_command_line(argc, argv, command, error)) {
        print_diagnostic("%s", error.c_str());
        std::fputs(USAGE_TEXT, stderr);
        return static_cast<int>(exit_status::usage);
    }
    return static_cast<int>(run_command(command));
}
