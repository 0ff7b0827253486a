#include "proclog/log_format.h"

#include "platform/size_units.h"

#include "kelda_version.h"

#include <charconv>
#include <cstdio>
#include <cstring>

const char TABLE_HEADER[] = "KELDA " KELDA_SHOWN_VERSION "  - Log File\r\n"
                            "time                 process name              process id  memory size (kb)\r\n"
                            "-------------------  ------------------------  ----------  ----------------\r\n";
const char TAB_HEADER[] = "KELDA " KELDA_SHOWN_VERSION "  log File\r\n"
                          "time\tprocess name\tprocess id\tmemory size (KB)\r\n";
const char CSV_HEADER[] = "time,name,pid,working_set_kb,private_kb\r\n";
static const char TABLE_LINE_FORMAT[] = "%s  %-*s  %-*u  %llu\r\n";
static const char TAB_LINE_FORMAT[] = "%s\t%s\t%u\t%llu\r\n";
static const char CSV_LINE_FORMAT[] = "%s,%s,%u,%llu,%llu\r\n";
// A field with one of these is quoted; a quote inside is doubled.
static const char CSV_SPECIAL_CHARACTERS[] = ",\"";
static const char CSV_QUOTE = '"';
static const char COLUMN_GAP[] = "  ";
static const char LINE_END[] = "\r\n";

static const char CONTROL_REPLACEMENT = '?';
static const unsigned char FIRST_PRINTABLE = 0x20;
static const unsigned char DELETE_CHARACTER = 0x7F;

static bool is_control_byte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < FIRST_PRINTABLE || byte == DELETE_CHARACTER;
}

const char* log_header(log_format format) {
    switch (format) {
    case log_format::tab_separated: return TAB_HEADER;
    case log_format::comma_separated: return CSV_HEADER;
    case log_format::table: break;
    }
    return TABLE_HEADER;
}

bool header_each_run(log_format format) {
    return format != log_format::comma_separated;
}

bool has_private_memory(log_format format) {
    return format == log_format::comma_separated;
}

// The name as a CSV field: quoted when it holds a comma or a quote, and
// then each quote doubled.
static void quote_csv_field(const char (&name)[PROCESS_NAME_SIZE], char (&field)[2 * PROCESS_NAME_SIZE]) {
    if (std::strpbrk(name, CSV_SPECIAL_CHARACTERS) == nullptr) {
        std::memcpy(field, name, std::strlen(name) + 1);
        return;
    }
    size_t length = 0;
    field[length++] = CSV_QUOTE;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == CSV_QUOTE)
            field[length++] = CSV_QUOTE;
        field[length++] = *c;
    }
    field[length++] = CSV_QUOTE;
    field[length] = '\0';
}

static int format_csv_line(char (&line)[LONGEST_LOG_LINE], const char* timestamp,
                           const char (&shown_name)[PROCESS_NAME_SIZE], const process_record& record) {
    char field[2 * PROCESS_NAME_SIZE];
    quote_csv_field(shown_name, field);
    return std::snprintf(line, sizeof line, CSV_LINE_FORMAT, timestamp, field, static_cast<unsigned>(record.pid),
                         static_cast<unsigned long long>(record.working_set_bytes / BYTES_PER_KILOBYTE),
                         static_cast<unsigned long long>(record.private_bytes / BYTES_PER_KILOBYTE));
}

size_t format_log_line(char (&line)[LONGEST_LOG_LINE], const char* timestamp, const process_record& record,
                       log_format format) {
    // The name is matched as the system spells it; only the line shows it safe.
    char shown_name[PROCESS_NAME_SIZE];
    int length = 0;
    for (; length < PROCESS_NAME_SIZE - 1 && record.name[length] != '\0'; ++length)
        shown_name[length] = is_control_byte(record.name[length]) ? CONTROL_REPLACEMENT : record.name[length];
    shown_name[length] = '\0';
    const unsigned id = record.pid;
    const unsigned long long kilobytes = record.working_set_bytes / BYTES_PER_KILOBYTE;
    int written = 0;
    switch (format) {
    case log_format::tab_separated:
        written = std::snprintf(line, sizeof line, TAB_LINE_FORMAT, timestamp, shown_name, id, kilobytes);
        break;
    case log_format::comma_separated: written = format_csv_line(line, timestamp, shown_name, record); break;
    case log_format::table:
        written = std::snprintf(line, sizeof line, TABLE_LINE_FORMAT, timestamp, NAME_COLUMN_WIDTH, shown_name,
                                PID_COLUMN_WIDTH, id, kilobytes);
        break;
    }
    if (written < 0)
        return 0;
    return static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
}

void append_log_lines(std::string& text, const std::vector<process_record>& records, log_format format) {
    // The records of one tick mostly share their second: its local time is
    // formed once.
    char timestamp[ISO_TIMESTAMP_LENGTH + 1] = "";
    std::time_t stamped = 0;
    bool any_stamped = false;
    char line[LONGEST_LOG_LINE];
    for (const process_record& record : records) {
        if (!any_stamped || record.time != stamped) {
            if (format == log_format::comma_separated)
                format_iso_timestamp(record.time, timestamp);
            else
                format_timestamp(record.time, timestamp);
            stamped = record.time;
            any_stamped = true;
        }
        text.append(line, format_log_line(line, timestamp, record, format));
    }
}

// A number in digits only, at most `max_digits` of them: from_chars takes
// no sign, blank or prefix into an unsigned type, and refuses a number that
// does not fit it.
template <typename Number>
static bool read_digits(const char* text, size_t length, size_t max_digits, Number& value) {
    if (length == 0 || length > max_digits)
        return false;
    const std::from_chars_result read = std::from_chars(text, text + length, value);
    return read.ec == std::errc() && read.ptr == text + length;
}

static bool parse_numbers(const std::string& pid_text, const std::string& kb_text, log_record& record) {
    return read_digits(pid_text.data(), pid_text.size(), MAX_PROCESS_ID_DIGITS, record.pid) &&
           read_digits(kb_text.data(), kb_text.size(), MAX_KILOBYTE_DIGITS, record.kilobytes);
}

// name \t pid \t kilobytes; the scan never lets a tab into a name.
static bool parse_tab_fields(const std::string& rest, log_record& record) {
    size_t first = rest.find('\t');
    size_t second = first == std::string::npos ? first : rest.find('\t', first + 1);
    if (second == std::string::npos || rest.find('\t', second + 1) != std::string::npos)
        return false;
    record.name = rest.substr(0, first);
    return parse_numbers(rest.substr(first + 1, second - first - 1), rest.substr(second + 1), record);
}

// Read from the right, since a name may hold blanks and digits: the size,
// the blanks that pad the process id to its column and the gap, the id, the
// gap, and the name padded to its column.
static bool parse_table_fields(const std::string& rest, log_record& record) {
    size_t kb_start = rest.find_last_not_of("0123456789") + 1;
    if (kb_start == 0 || kb_start == rest.size())
        return false;
    size_t pid_end = rest.find_last_not_of(' ', kb_start - 1) + 1;
    if (pid_end == 0)
        return false;
    size_t pid_start = rest.find_last_not_of("0123456789", pid_end - 1) + 1;
    size_t pid_digits = pid_end - pid_start;
    size_t padding = pid_digits < PID_COLUMN_WIDTH ? PID_COLUMN_WIDTH - pid_digits : 0;
    if (kb_start - pid_end != padding + COLUMN_GAP_LENGTH)
        return false;
    if (pid_start < NAME_COLUMN_WIDTH + COLUMN_GAP_LENGTH ||
        rest.compare(pid_start - COLUMN_GAP_LENGTH, COLUMN_GAP_LENGTH, COLUMN_GAP) != 0)
        return false;
    std::string name = rest.substr(0, pid_start - COLUMN_GAP_LENGTH);
    if (name.size() == NAME_COLUMN_WIDTH)
        name.erase(name.find_last_not_of(' ') + 1);
    record.name = name;
    return parse_numbers(rest.substr(pid_start, pid_digits), rest.substr(kb_start), record);
}

// Every line of both headers, split once.
static const std::vector<std::string>& header_lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> split;
        for (const std::string header : {TABLE_HEADER, TAB_HEADER})
            for (size_t start = 0, end; (end = header.find(LINE_END, start)) != std::string::npos; start = end + 2)
                split.push_back(header.substr(start, end - start));
        return split;
    }();
    return lines;
}

static bool is_header_line(const std::string& line) {
    // Log lines, by far the most, begin with the year.
    if (line.empty() || (line[0] >= '0' && line[0] <= '9'))
        return false;
    for (const std::string& header : header_lines())
        if (line == header)
            return true;
    return false;
}

line_kind parse_log_line(const std::string& line, log_record& record) {
    if (is_header_line(line))
        return line_kind::header;
    if (!parse_timestamp(line.data(), line.size(), record.local_seconds) || line.size() == TIMESTAMP_LENGTH)
        return line_kind::unreadable;
    bool parsed = false;
    if (line[TIMESTAMP_LENGTH] == '\t')
        parsed = parse_tab_fields(line.substr(TIMESTAMP_LENGTH + 1), record);
    else if (line.compare(TIMESTAMP_LENGTH, COLUMN_GAP_LENGTH, COLUMN_GAP) == 0)
        parsed = parse_table_fields(line.substr(TIMESTAMP_LENGTH + COLUMN_GAP_LENGTH), record);
    return parsed ? line_kind::record : line_kind::unreadable;
}
