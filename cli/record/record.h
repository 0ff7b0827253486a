// kelda-log record: the window program's log step on a clock of its own,
// for one or several names, and the metrics made from the same scan.
#pragma once

#include "cli/text/diagnostic.h"
#include "graph/refresh_interval.h"
#include "proclog/log_format.h"

#include <string>
#include <vector>

struct record_options {
    // The names looked for, in one pass.
    std::vector<std::string> process_names;
    int interval_seconds = DEFAULT_INTERVAL_SECONDS;
    log_format format = log_format::table;
    // 0: until stopped.
    long tick_count = 0;
    // Empty: no log, the metrics alone.
    std::string log_path;
    // Empty: no metrics file.
    std::string prometheus_path;
};

// Ticks every interval until the count is reached or a stop is requested,
// and returns the exit status: ok; failure at once when the metrics file's
// folder cannot take it, or at the end, having named the file, when no tick
// could write to the log or the metrics file.
exit_status run_record(const record_options& options);
