/*
 * Reads a whole log file and writes its records as an SVG picture, replacing the target file
 * whole. It returns 0 on success. It returns FAILURE_STATUS when the log can't be read, holds no
 * records, or the picture can't be written; errno after the failed call gives the reason printed.
 */
#include "cli/plot.h"

#include "cli/log_reader.h"
#include "cli/replace_file.h"
#include "cli/svg_plot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

static const int FAILURE_STATUS = 1;

static void report_unreadable(const command_line& options, const log_contents& contents) {
    if (contents.unreadable_lines == 0)
        return;
    // Singular or plural by count: 1 prints "line", 3 prints "lines". The torn-line note is added
    // only when the reader flagged it.
    std::fprintf(stderr, "kelda-log: %s: %ld line%s not read, the first at line %ld%s\n", options.log_path.c_str(),
                 contents.unreadable_lines, contents.unreadable_lines == 1 ? "" : "s", contents.first_unreadable_line,
                 contents.torn_last_line ? "; the last line is torn" : "");
}

int run_plot(const command_line& options) {
    log_contents contents;
    if (!read_log_file(options.log_path, contents)) {
        std::fprintf(stderr, "kelda-log: can't read %s: %s\n", options.log_path.c_str(), std::strerror(errno));
        return FAILURE_STATUS;
    }
    // Reported before the empty check, so a log of only unreadable lines still says where the
    // first one was.
    report_unreadable(options, contents);
    if (contents.records.empty()) {
        std::fprintf(stderr, "kelda-log: %s holds no log lines to plot\n", options.log_path.c_str());
        return FAILURE_STATUS;
    }
    // Replaced whole, so a browser reloading it never shows half a picture.
    if (!replace_file(options.svg_path, svg_plot(contents.records))) {
        std::fprintf(stderr, "kelda-log: can't write %s: %s\n", options.svg_path.c_str(), std::strerror(errno));
        return FAILURE_STATUS;
    }
    return 0;
}
