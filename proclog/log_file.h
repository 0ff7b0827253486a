// The log file: one header per run, then each tick's lines.
#pragma once

#include "proclog/process_record.h"
#include "proclog/process_scan.h"

#include <string>
#include <vector>

extern const char LOG_FILE_NAME[];
// What the user is told when the file did not take a tick's lines.
extern const char LOG_ERROR_TEXT[];
extern const char TABLE_HEADER[];
extern const char TAB_HEADER[];

// One log file and what this run has written to it.
struct log_file {
    // LOG_FILE_NAME in the current folder for the window program; the
    // recorder may name another.
    std::string path;
    // True until a header has reached the file in this run.
    bool header_pending = true;
};

enum class log_write_result {
    written,
    // Nothing was scanned: the file could not be opened, or is not a regular
    // file.
    not_opened,
    // The file did not take everything, and is back at the size it had.
    not_taken,
};

// One tick's log write: opens the file, scans for the processes of the
// `wanted` names into `records` (emptied first), and appends the header while
// one is pending or the file is empty, then a line for each record, in the
// tab-separated format or the table. The window program reads its one name
// and the format from the monitor window and calls this only while logging
// is on; the caller may hand the records on to others.
log_write_result write_log(log_file& log, const typed_names& wanted, bool tab_separated,
                           std::vector<process_record>& records);
