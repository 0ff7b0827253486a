// Finding the processes of one name and forming their log lines.
#pragma once

#include "proclog/log_line.h"
#include "proclog/name_match.h"

#include <string>

// The first size of the process-id list. It grows, to twice its size each
// time a list comes back full, and keeps its size for the next scan, so that
// a steady process table is listed once a scan.
constexpr int MAX_PROCESS_IDS = 1024;
extern const char UNKNOWN_PROCESS_NAME[];

// Appends one line to `log_text` for every running process whose name
// matches `typed_name`, in the table or the tab-separated format.
void scan_processes(const char* typed_name, std::string& log_text, bool tab_separated);
// Writes the local time as "%Y-%m-%d %H:%M:%S" into `out` (TIMESTAMP_SIZE bytes).
void make_timestamp(char* out);
