#include "cli/command_line.h"
#include "cli/plot/plot.h"
#include "cli/record/record.h"
#include "cli/report/report.h"
#include "platform/system_services.h"

#include "kelda_version.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    command_line options;
    std::string error;
    if (!parse_command_line(argc, argv, options, error)) {
        std::fprintf(stderr, "kelda-log: %s\n%s", error.c_str(), USAGE_TEXT);
        return USAGE_STATUS;
    }
    // Compared with the scan's names, which are UTF-8 on every system.
    for (std::string& name : options.process_names)
        name = argument_in_utf8(name.c_str());
    switch (options.command) {
    case command_kind::record: return run_record(options);
    case command_kind::plot: return run_plot(options);
    case command_kind::report: return run_report(options);
    case command_kind::version: std::puts("kelda-log " KELDA_RELEASE_VERSION); return 0;
    case command_kind::help: break;
    }
    std::fputs(USAGE_TEXT, stdout);
    return 0;
}
