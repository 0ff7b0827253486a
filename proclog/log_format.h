// The log's format, shared by the programs that write it and those that read
// it: its headers, its columns and its lines, written from the scan's records
// and read back into log records.
#pragma once

#include "proclog/log_time.h"
#include "proclog/process_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One file may hold runs in each format, each run under the header of its
// own; a reader tells a line's format by the line itself. Comma-separated
// values (RFC 4180) add private memory and times with their UTC offset, for
// the spreadsheets and data tools that read such files by their one header.
enum class log_format { table, tab_separated, comma_separated };

extern const char TABLE_HEADER[];
extern const char TAB_HEADER[];
// The CSV format (RFC 4180) has this one header line, once a file.
extern const char CSV_HEADER[];
const char* log_header(log_format format);
// Whether each run writes its header: the table and the tab-separated
// format head every run; a comma-separated file has one header, at its
// start, as its readers expect.
bool header_each_run(log_format format);
// Whether the format's lines carry private memory, which the scan must
// then read.
bool has_private_memory(log_format format);

// The table format: each column padded to its width and two blanks before
// the next, so the columns stand under the header's titles. A longer name is
// written whole and pushes the rest to the right.
constexpr int COLUMN_GAP_LENGTH = 2;
constexpr int NAME_COLUMN_WIDTH = 24;
constexpr int PID_COLUMN_WIDTH = 10;

// Room for the longest line: the table format with a 259-character name, a
// 10-digit process id, a 20-digit size, its CR LF and a terminator.
constexpr int MAX_PROCESS_ID_DIGITS = 10;
constexpr int MAX_KILOBYTE_DIGITS = 20;
constexpr int LOG_LINE_SIZE = TIMESTAMP_LENGTH + COLUMN_GAP_LENGTH + (PROCESS_NAME_SIZE - 1) + COLUMN_GAP_LENGTH +
                              MAX_PROCESS_ID_DIGITS + COLUMN_GAP_LENGTH + MAX_KILOBYTE_DIGITS + 2 + 1;

// The longest name as a CSV field: quoted, with each byte a doubled quote.
constexpr int LONGEST_CSV_NAME_FIELD = 2 + 2 * (PROCESS_NAME_SIZE - 1);
// Room for the longest CSV line: the time stamp with its offset, the longest
// name field, the process id, both sizes, the commas, CR LF and a
// terminator.
constexpr int CSV_LINE_SIZE = ISO_TIMESTAMP_LENGTH + 1 + LONGEST_CSV_NAME_FIELD + 1 + MAX_PROCESS_ID_DIGITS + 1 +
                              MAX_KILOBYTE_DIGITS + 1 + MAX_KILOBYTE_DIGITS + 2 + 1;
// The longest line of any format, for those who read lines.
constexpr int LONGEST_LOG_LINE = std::max(LOG_LINE_SIZE, CSV_LINE_SIZE);

// Forms the record's line with its time stamp `timestamp` (an ISO one for
// the comma-separated format) into `line` and returns its length. The name
// is shown as it is, except that its control bytes appear as '?', so that
// no name can break a line or a field; in the comma-separated format a name
// with a comma or a quote is quoted, its quotes doubled. The memory sizes
// are the working set and the private memory in whole kilobytes.
size_t format_log_line(char (&line)[LONGEST_LOG_LINE], const char* timestamp, const process_record& record,
                       log_format format);
// Appends a line for each record, in their order.
void append_log_lines(std::string& text, const std::vector<process_record>& records, log_format format);

// A log line read back.
struct log_record {
    // The time stamp in local seconds, as the line shows it.
    long long local_seconds;
    std::string name;
    uint32_t pid;
    uint64_t kilobytes;
    // A CSV line's alone: the private memory, absent where the field is
    // empty, and the time's offset from UTC in seconds.
    std::optional<uint64_t> private_kilobytes = std::nullopt;
    std::optional<int> utc_offset_seconds = std::nullopt;
};

enum class line_kind { record, header, unreadable };

// One line without its line end. The format is told by the line itself, so
// a run that changed format between ticks reads back whole. In the table
// format a name shorter than its column cannot keep trailing blanks: they
// read as the column's padding. A CSV field may be quoted, with each quote
// inside doubled.
line_kind parse_log_line(std::string_view line, log_record& record);
