// One log line: time stamp, process name, process id and memory size.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int PROCESS_NAME_SIZE = 260;
constexpr int TIMESTAMP_SIZE = 20;
extern const char TABLE_LINE_FORMAT[];
extern const char TAB_LINE_FORMAT[];

// Room for the longest line: the table format with a 259-character name, a
// 10-digit process id, a 20-digit size, its CR LF and a terminator.
constexpr int MAX_PROCESS_ID_DIGITS = 10;
constexpr int MAX_KILOBYTE_DIGITS = 20;
constexpr int LOG_LINE_SIZE =
    (TIMESTAMP_SIZE - 1) + 2 + (PROCESS_NAME_SIZE - 1) + 2 + MAX_PROCESS_ID_DIGITS + 2 + MAX_KILOBYTE_DIGITS + 2 + 1;

// Forms the line, with a time stamp of TIMESTAMP_SIZE - 1 characters, in the table or the tab-separated format into
// `line` (LOG_LINE_SIZE bytes) and returns its length. The name is shown as it is, except that its control bytes appear
// as '?', so that no name can break a line or a field; only its first PROCESS_NAME_SIZE - 1 bytes are used.
size_t format_log_line(char (&line)[LOG_LINE_SIZE], const char* timestamp, const char* process_name, uint32_t pid,
                       uint64_t kilobytes, bool tab_separated);
