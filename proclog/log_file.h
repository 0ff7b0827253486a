// The log file: one header per run, then each tick's lines.
#pragma once

#include <string>

extern const char LOG_FILE_NAME[];
extern const char TABLE_HEADER[];
extern const char TAB_HEADER[];
extern const char LOG_ERROR_TEXT[];

// True until a header has reached the file in this run.
extern bool log_header_pending;
// The lines of one tick, gathered whole before any is written.
extern std::string log_text;

// One tick's log write; does nothing while logging is off.
void write_log();
