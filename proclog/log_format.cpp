#include "proclog/log_format.h"

#include <cstdio>

const char TABLE_LINE_FORMAT[] = "%s  %-*s  %-*u  %llu\r\n";
const char TAB_LINE_FORMAT[] = "%s\t%s\t%u\t%llu\r\n";

static const char CONTROL_REPLACEMENT = '?';
static const unsigned char FIRST_PRINTABLE = 0x20;
static const unsigned char DELETE_CHARACTER = 0x7F;

static bool is_control_byte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < FIRST_PRINTABLE || byte == DELETE_CHARACTER;
}

size_t format_log_line(char (&line)[LOG_LINE_SIZE], const char* timestamp, const process_record& record,
                       bool tab_separated) {
    // The name is matched as the system spells it; only the line shows it safe.
    char shown_name[PROCESS_NAME_SIZE];
    int length = 0;
    for (; length < PROCESS_NAME_SIZE - 1 && record.name[length] != '\0'; ++length)
        shown_name[length] = is_control_byte(record.name[length]) ? CONTROL_REPLACEMENT : record.name[length];
    shown_name[length] = '\0';
    const unsigned id = record.pid;
    const unsigned long long kilobytes = record.working_set_bytes >> BYTES_PER_KILOBYTE_SHIFT;
    const int written = tab_separated
                            ? std::snprintf(line, sizeof line, TAB_LINE_FORMAT, timestamp, shown_name, id, kilobytes)
                            : std::snprintf(line, sizeof line, TABLE_LINE_FORMAT, timestamp, NAME_COLUMN_WIDTH,
                                            shown_name, PID_COLUMN_WIDTH, id, kilobytes);
    if (written < 0)
        return 0;
    return static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
}

void append_log_lines(std::string& text, const std::vector<process_record>& records, bool tab_separated) {
    // The records of one tick mostly share their second: its local time is
    // formed once.
    char timestamp[TIMESTAMP_SIZE] = "";
    std::time_t stamped = 0;
    bool any_stamped = false;
    char line[LOG_LINE_SIZE];
    for (const process_record& record : records) {
        if (!any_stamped || record.time != stamped) {
            format_timestamp(record.time, timestamp);
            stamped = record.time;
            any_stamped = true;
        }
        text.append(line, format_log_line(line, timestamp, record, tab_separated));
    }
}
