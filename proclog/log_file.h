// The log file: one header per run, then each tick's lines.
#pragma once

#include <string>

extern const char LOG_FILE_NAME[];
// What the user is told when the file did not take a tick's lines.
extern const char LOG_ERROR_TEXT[];
// The file every log write appends to: LOG_FILE_NAME in the current folder
// for the window program; the recorder may name another.
extern const char* log_file_path;
extern const char TABLE_HEADER[];
extern const char TAB_HEADER[];

// True until a header has reached the file in this run.
extern bool log_header_pending;
// The lines of one tick, gathered whole before any is written.
extern std::string log_text;

// One tick's log write: the header while one is pending or the file is
// empty, then a line for every process named `typed_name`, in the
// tab-separated format or the table. The caller reads both from the monitor
// window and calls this only while logging is on. False when the file could
// not be opened, is not a regular file, or did not take everything; a tick
// that fails leaves the file at the size it found it.
bool write_log(const char* typed_name, bool tab_separated);
