// The log's lines: time stamp, process name, process id and memory size, in
// the table or the tab-separated format.
#pragma once

#include "proclog/log_time.h"
#include "proclog/process_record.h"

#include <cstddef>
#include <string>
#include <vector>

// The table format: each column padded to its width and two blanks before
// the next, so the columns stand under the header's titles. A longer name is
// written whole and pushes the rest to the right. The reader of the log
// takes its columns from these too.
constexpr int COLUMN_GAP_LENGTH = 2;
constexpr int NAME_COLUMN_WIDTH = 24;
constexpr int PID_COLUMN_WIDTH = 10;
extern const char TABLE_LINE_FORMAT[];
extern const char TAB_LINE_FORMAT[];

// The memory size is the working set in whole kilobytes.
constexpr int BYTES_PER_KILOBYTE_SHIFT = 10;

// Room for the longest line: the table format with a 259-character name, a
// 10-digit process id, a 20-digit size, its CR LF and a terminator.
constexpr int MAX_PROCESS_ID_DIGITS = 10;
constexpr int MAX_KILOBYTE_DIGITS = 20;
constexpr int LOG_LINE_SIZE = TIMESTAMP_LENGTH + COLUMN_GAP_LENGTH + (PROCESS_NAME_SIZE - 1) + COLUMN_GAP_LENGTH +
                              MAX_PROCESS_ID_DIGITS + COLUMN_GAP_LENGTH + MAX_KILOBYTE_DIGITS + 2 + 1;

// Forms the record's line with its time stamp `timestamp` into `line` and
// returns its length. The name is shown as it is, except that its control
// bytes appear as '?', so that no name can break a line or a field.
size_t format_log_line(char (&line)[LOG_LINE_SIZE], const char* timestamp, const process_record& record,
                       bool tab_separated);
// Appends a line for each record, in their order.
void append_log_lines(std::string& text, const std::vector<process_record>& records, bool tab_separated);
