#include "proclog/log_file.h"

#include "platform/system_services.h"
#include "proclog/log_line.h"
#include "proclog/process_scan.h"

#include "kelda_version.h"

#include <cstdio>

const char LOG_FILE_NAME[] = "kelda.log";
const char LOG_ERROR_TEXT[] = "ERROR! Can't write to log file.";
const char TABLE_HEADER[] = "KELDA " KELDA_SHOWN_VERSION "  - Log File\r\n"
                            "time                 process name              process id  memory size (kb)\r\n"
                            "-------------------  ------------------------  ----------  ----------------\r\n";
const char TAB_HEADER[] = "KELDA " KELDA_SHOWN_VERSION "  log File\r\n"
                          "time\tprocess name\tprocess id\tmemory size (KB)\r\n";

static bool write_text(std::FILE* file, const char* text, size_t length) {
    return std::fwrite(text, 1, length, file) == length;
}

log_write_result write_log(log_file& log, const typed_names& wanted, bool tab_separated,
                           std::vector<process_record>& records) {
    records.clear();
    uint64_t size_at_open = 0;
    std::FILE* file = open_regular_file_to_append(log.path.c_str(), &size_at_open);
    if (file == nullptr)
        return log_write_result::not_opened;
    // Unbuffered: a write that fails leaves nothing in the stream for the
    // close to put into the file behind our back, after the file has been
    // cut back.
    std::setvbuf(file, nullptr, _IONBF, 0);

    // An empty file gets a header even when this run has written one: the
    // log was deleted or rotated away since, or a link's target was just
    // created, and lines without titles could not be read.
    const bool header_due = log.header_pending || size_at_open == 0;
    scan_processes(wanted, records);
    std::string text = header_due ? (tab_separated ? TAB_HEADER : TABLE_HEADER) : "";
    append_log_lines(text, records, tab_separated);
    bool written = write_text(file, text.data(), text.size());
    if (written) {
        log.header_pending = false;
    } else {
        // The file grows by whole headers and whole lines only, or a later
        // tick would be glued onto a piece of this one: the tick takes back
        // what got in, header included, so a pending header stays pending.
        // Should the cut be refused too, the box is all that is left to say.
        (void)truncate_open_file(file, size_at_open);
    }
    bool closed = std::fclose(file) == 0;
    return written && closed ? log_write_result::written : log_write_result::not_taken;
}
