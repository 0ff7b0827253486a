#include "proclog/log_file.h"

#include "platform/files.h"
#include "proclog/process_scan.h"

#include <cstdio>
#include <utility>

const char LOG_FILE_NAME[] = "kelda.log";
const char LOG_ERROR_TEXT[] = "ERROR! Can't write to log file.";

static void keep_unwritten(log_file& log, log_format format, std::string lines) {
    if (lines.empty())
        return;
    log.unwritten_bytes += lines.size();
    log.unwritten.push_back(unwritten_tick{format, std::move(lines)});
    while (log.unwritten_bytes > UNWRITTEN_LINES_LIMIT && log.unwritten.size() > 1) {
        log.unwritten_bytes -= log.unwritten.front().lines.size();
        log.unwritten.pop_front();
    }
}

// A file that ends in a piece of a line, left by a write that got in half-way
// and could not be taken back (here, or by another program), has the piece
// ended first, so that every later line stands whole on its own.
static const char* end_of_piece(int last_byte) {
    if (last_byte < 0 || last_byte == '\n')
        return "";
    return last_byte == '\r' ? "\n" : "\r\n";
}

// After a failed write that could not be taken back: the whole lines that got
// in are not written again; the line cut in the middle is, after its piece.
static void forget_lines_in_file(log_file& log, size_t bytes_in) {
    while (!log.unwritten.empty()) {
        std::string& lines = log.unwritten.front().lines;
        if (bytes_in >= lines.size()) {
            bytes_in -= lines.size();
            log.unwritten_bytes -= lines.size();
            log.unwritten.pop_front();
            continue;
        }
        const size_t last_end = bytes_in == 0 ? std::string::npos : lines.rfind('\n', bytes_in - 1);
        const size_t whole = last_end == std::string::npos ? 0 : last_end + 1;
        lines.erase(0, whole);
        log.unwritten_bytes -= whole;
        return;
    }
}

// The file grows by whole headers and whole lines only, or a later tick would
// be glued onto a piece of this one: a write that did not get in whole is
// taken back, and its lines wait for the next tick. Should the cut be
// refused, what got in stays, and the next tick ends the piece it ends in.
// A write that stopped right after a CR counts the LF due there as in: the
// next write begins with it, so the line or header it ends stands in the file
// once. `lines_start` is where the lines begin in `text`, after the end of an
// earlier piece and the header, when one was due.
static void take_back(log_file& log, const appending_file& file, const std::string& text, size_t bytes_in,
                      bool header_due, size_t lines_start) {
    if (truncate_open_file(file.file, file.size))
        return;
    if (bytes_in < text.size() && text[bytes_in] == '\n')
        ++bytes_in;
    if (header_due && bytes_in >= lines_start)
        log.header_pending = false;
    forget_lines_in_file(log, bytes_in > lines_start ? bytes_in - lines_start : 0);
}

static log_write_result not_written(open_result opened) {
    switch (opened) {
    case open_result::busy: return log_write_result::busy;
    case open_result::planted_link: return log_write_result::planted_link;
    default: return log_write_result::not_opened;
    }
}

log_write_result write_log(log_file& log, const typed_names& wanted, log_format format,
                           std::vector<process_record>& records) {
    records.clear();
    appending_file file{};
    const open_result opened = open_locked_to_append(log.path.c_str(), log.turn_wait_seconds, file);
    // Also when the file cannot take them: the lines wait for one that can.
    scan_processes(wanted, records);
    std::string lines;
    append_log_lines(lines, records, format);
    keep_unwritten(log, format, std::move(lines));
    if (opened != open_result::opened)
        return not_written(opened);
    // Unbuffered: a write that fails leaves nothing in the stream for the
    // close to put into the file behind our back, after the file has been
    // cut back.
    std::setvbuf(file.file, nullptr, _IONBF, 0);

    // An empty file gets a header even when this run has written one: the
    // log was deleted or rotated away since, or a link's target was just
    // created, and lines without titles could not be read. The header is that
    // of the oldest lines, which it stands above.
    const bool header_due = log.header_pending || file.size == 0;
    const log_format header_format = log.unwritten.empty() ? format : log.unwritten.front().format;
    std::string text = end_of_piece(file.last_byte);
    if (header_due)
        text += log_header(header_format);
    const size_t lines_start = text.size();
    for (const unwritten_tick& tick : log.unwritten)
        text += tick.lines;
    const size_t bytes_in = std::fwrite(text.data(), 1, text.size(), file.file);
    const bool written = bytes_in == text.size();
    if (written) {
        log.header_pending = false;
        log.unwritten.clear();
        log.unwritten_bytes = 0;
    } else {
        take_back(log, file, text, bytes_in, header_due, lines_start);
    }
    const bool closed = unlock_and_close(file);
    return written && closed ? log_write_result::written : log_write_result::not_taken;
}
