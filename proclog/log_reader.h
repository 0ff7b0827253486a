// Reading kelda.log back: both line formats, any number of run blocks, as a
// stream, so that memory does not grow with the file.
#pragma once

#include "platform/size_units.h"
#include "proclog/log_format.h"

#include <functional>
#include <string>

// A file that holds neither a header nor a log line in this many first bytes
// is no log (a device that never ends, a binary file) and is read no
// further.
constexpr long long NOT_A_LOG_BYTES = static_cast<long long>(BYTES_PER_MEGABYTE);

// What reading a log found besides its headers and records.
struct log_reading {
    // Lines that are neither a header nor a log line, the torn last one
    // included; numbered from 1.
    long unreadable_lines = 0;
    long first_unreadable_line = 0;
    // The file ends inside a line, as when a write was cut off.
    bool torn_last_line = false;
    // Nothing in the first NOT_A_LOG_BYTES read as a header or a log line.
    bool not_a_log = false;
};

// Hands every header and record line of the file to `take`, in order, and
// counts the others. Lines are split at LF, with or without the CR before
// it; text after the last line end is a torn line and never read as a
// record; a line longer than any log line is unreadable and never held
// whole. False (with errno set) when the file cannot be opened or read.
bool read_log_file(const std::string& path, const std::function<void(line_kind, const log_record&)>& take,
                   log_reading& reading);
