// Reading kelda.log back: both line formats, any number of run blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct log_record {
    // The local time as written, counted in seconds as if it were UTC, so
    // the calendar arithmetic needs no time zone.
    long long local_seconds;
    std::string name;
    uint32_t pid;
    uint64_t kilobytes;
};

enum class line_kind { record, header, unreadable };

// One line without its line end. The format is told by the line itself, so
// a run that changed format between ticks reads back whole. In the table
// format a name shorter than its 24-character column cannot keep trailing
// blanks: they read as the column's padding.
line_kind parse_log_line(const std::string& line, log_record& record);

struct log_contents {
    std::vector<log_record> records;
    // Lines that are neither a header nor a log line, the torn last one
    // included; numbered from 1.
    long unreadable_lines = 0;
    long first_unreadable_line = 0;
    // The file ends inside a line, as when a write was cut off.
    bool torn_last_line = false;
};

// Lines split at LF, with or without the CR before it; text after the last
// line end is a torn line and never read as a record. False when the file
// cannot be read.
bool read_log_file(const std::string& path, log_contents& contents);

// The calendar fields of a time, the inverse of what the reader counts.
void format_local_seconds(long long local_seconds, const char* format, char* out, size_t size);
