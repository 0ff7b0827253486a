#include "proclog/log_file.h"

#include "proclog/process_scan.h"

#include <cstdio>
#include <cstring>

const char LOG_FILE_NAME[] = "kelda.log";
const char LOG_ERROR_TEXT[] = "ERROR! Can't write to log file.";
const char* log_file_path = LOG_FILE_NAME;
const char TABLE_HEADER[] =
    "KELDA 1.0  - Log File\r\n"
    "time                 process name              process id  memory size (kb)\r\n"
    "-------------------  ------------------------  ----------  ----------------\r\n";
const char TAB_HEADER[] =
    "KELDA 1.0  log File\r\n"
    "time\tprocess name\tprocess id\tmemory size (KB)\r\n";

// Binary, with the CR LF written by us, so the file's bytes are the same on
// every system.
static const char APPEND_MODE[] = "ab";

bool log_header_pending = true;
std::string log_text;

static bool write_text(std::FILE* file, const char* text, size_t length) {
    return std::fwrite(text, 1, length, file) == length;
}

bool write_log(const char* typed_name, bool tab_separated) {
    std::FILE* file = std::fopen(log_file_path, APPEND_MODE);
    if (file == nullptr) return false;
    // Unbuffered: a write that fails leaves nothing in the stream for a later
    // flush or the close to put into the file behind our back, so whether
    // the header got there is known exactly.
    std::setvbuf(file, nullptr, _IONBF, 0);

    bool written = true;
    if (log_header_pending) {
        const char* header = tab_separated ? TAB_HEADER : TABLE_HEADER;
        written = write_text(file, header, std::strlen(header)) && std::fflush(file) == 0;
        // Kept pending otherwise, so the header comes first once the file takes it.
        if (written) log_header_pending = false;
    }
    log_text.clear();
    if (written) {
        scan_processes(typed_name, log_text, tab_separated);
        written = write_text(file, log_text.data(), log_text.size()) && std::fflush(file) == 0;
    }
    bool closed = std::fclose(file) == 0;
    return written && closed;
}
