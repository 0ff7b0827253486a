/*
 * Forms one log line in the table or the tab-separated format. The name is copied with its control
 * bytes shown as '?', then snprintf writes time stamp, name, id and size into the caller's fixed
 * buffer, and the length it returns never exceeds that buffer's text.
 */
#include "proclog/log_line.h"

#include <cstdio>

// Each star takes a width argument, so the name and the id are left-aligned and padded to their
// columns.
const char TABLE_LINE_FORMAT[] = "%s  %-*s  %-*u  %llu\r\n";
const char TAB_LINE_FORMAT[] = "%s\t%s\t%u\t%llu\r\n";

static const char CONTROL_REPLACEMENT = '?';
static const unsigned char FIRST_PRINTABLE = 0x20;
static const unsigned char DELETE_CHARACTER = 0x7F;

static bool is_control_byte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < FIRST_PRINTABLE || byte == DELETE_CHARACTER;
}

size_t format_log_line(char (&line)[LOG_LINE_SIZE], const char* timestamp, const char* process_name, uint32_t pid,
                       uint64_t kilobytes, bool tab_separated) {
    // The name is matched as the system spells it; only the line shows it safe.
    char shown_name[PROCESS_NAME_SIZE];
    int length = 0;
    // Copying stops after PROCESS_NAME_SIZE - 1 bytes, so shown_name always has room for its
    // terminator.
    for (; length < PROCESS_NAME_SIZE - 1 && process_name[length] != '\0'; ++length)
        shown_name[length] = is_control_byte(process_name[length]) ? CONTROL_REPLACEMENT : process_name[length];
    shown_name[length] = '\0';
    const unsigned id = pid;
    const unsigned long long size = kilobytes;
    const int written = tab_separated
                            ? std::snprintf(line, sizeof line, TAB_LINE_FORMAT, timestamp, shown_name, id, size)
                            : std::snprintf(line, sizeof line, TABLE_LINE_FORMAT, timestamp, NAME_COLUMN_WIDTH,
                                            shown_name, PID_COLUMN_WIDTH, id, size);
    if (written < 0)
        return 0;
    // snprintf counts what it would have written; when text was cut, the length is held to the
    // bytes actually in line.
    return static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
}
