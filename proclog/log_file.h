// The log file: one header per run, then each tick's lines.
#pragma once

#include "platform/size_units.h"
#include "proclog/log_format.h"
#include "proclog/process_record.h"
#include "proclog/process_scan.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

extern const char LOG_FILE_NAME[];
// What the user is told when the file did not take a tick's lines.
extern const char LOG_ERROR_TEXT[];

// The lines of failed ticks are kept for the file up to this many bytes, some
// 64,000 table lines (18 hours of one process at one tick a second); past it
// the oldest ticks are dropped whole, and the newest is always kept.
constexpr size_t UNWRITTEN_LINES_LIMIT = 4 * BYTES_PER_MEGABYTE;

// The lines of one tick that the file has not taken yet, in their own
// format.
struct unwritten_tick {
    log_format format;
    std::string lines;
};

// One log file and what this run has written to it.
struct log_file {
    // LOG_FILE_NAME in the current folder for the window program; the
    // recorder may name another.
    std::string path;
    // How long a tick waits for another writer of the same file (the other
    // program, or a second recorder) to end its turn: the window program
    // never waits, so that its window always answers.
    double turn_wait_seconds = 0.0;
    // True until a header has reached the file in this run.
    bool header_pending = true;
    // Oldest first; written ahead of the next tick's lines.
    std::deque<unwritten_tick> unwritten{};
    size_t unwritten_bytes = 0;
};

enum class log_write_result {
    written,
    // Another writer had its turn for all of turn_wait_seconds. Nothing is
    // wrong with the file: the lines wait for the next tick.
    busy,
    // The file could not be opened, or is not a regular file.
    not_opened,
    // The path leads through a link that another user planted in a
    // world-writable folder, which is not followed.
    planted_link,
    // The file did not take everything, and is back at the size it had.
    not_taken,
};

// One tick's log write: scans for the processes of the `wanted` names into
// `records` (emptied first), forms their lines in `format`, and appends to
// the file, in one write, the lines of earlier ticks that it did not take,
// then these; a header goes first while one is pending or the file is empty.
// A tick that fails keeps its lines for the next. The window program reads
// its one name and the format from the monitor window and calls this only
// while logging is on; the caller may hand the records on to others.
log_write_result write_log(log_file& log, const typed_names& wanted, log_format format,
                           std::vector<process_record>& records);
