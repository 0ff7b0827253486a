#include "proclog/log_format.h"

#include "platform/size_units.h"

#include "kelda_version.h"

#include <charconv>
#include <cstdio>

const char TABLE_HEADER[] = "KELDA " KELDA_SHOWN_VERSION "  - Log File\r\n"
                            "time                 process name              process id  memory size (kb)\r\n"
                            "-------------------  ------------------------  ----------  ----------------\r\n";
const char TAB_HEADER[] = "KELDA " KELDA_SHOWN_VERSION "  log File\r\n"
                          "time\tprocess name\tprocess id\tmemory size (KB)\r\n";
const char CSV_HEADER[] = "time,name,pid,working_set_kb,private_kb\r\n";
static const char TABLE_LINE_FORMAT[] = "%s  %-*s  %-*u  %llu\r\n";
static const char TAB_LINE_FORMAT[] = "%s\t%s\t%u\t%llu\r\n";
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
    return format == log_format::tab_separated ? TAB_HEADER : TABLE_HEADER;
}

size_t format_log_line(char (&line)[LOG_LINE_SIZE], const char* timestamp, const process_record& record,
                       log_format format) {
    // The name is matched as the system spells it; only the line shows it safe.
    char shown_name[PROCESS_NAME_SIZE];
    int length = 0;
    for (; length < PROCESS_NAME_SIZE - 1 && record.name[length] != '\0'; ++length)
        shown_name[length] = is_control_byte(record.name[length]) ? CONTROL_REPLACEMENT : record.name[length];
    shown_name[length] = '\0';
    const unsigned id = record.pid;
    const unsigned long long kilobytes = record.working_set_bytes / BYTES_PER_KILOBYTE;
    const int written = format == log_format::tab_separated
                            ? std::snprintf(line, sizeof line, TAB_LINE_FORMAT, timestamp, shown_name, id, kilobytes)
                            : std::snprintf(line, sizeof line, TABLE_LINE_FORMAT, timestamp, NAME_COLUMN_WIDTH,
                                            shown_name, PID_COLUMN_WIDTH, id, kilobytes);
    if (written < 0)
        return 0;
    return static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
}

void append_log_lines(std::string& text, const std::vector<process_record>& records, log_format format) {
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
        text.append(line, format_log_line(line, timestamp, record, format));
    }
}

// A number in digits only, at most `max_digits` of them: from_chars takes
// no sign, blank or prefix into an unsigned type, and refuses a number that
// does not fit it.
template <typename Number>
static bool read_digits(std::string_view text, size_t max_digits, Number& value) {
    if (text.empty() || text.size() > max_digits)
        return false;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

static bool parse_numbers(std::string_view pid_text, std::string_view kb_text, log_record& record) {
    return read_digits(pid_text, MAX_PROCESS_ID_DIGITS, record.pid) &&
           read_digits(kb_text, MAX_KILOBYTE_DIGITS, record.kilobytes);
}

// name \t pid \t kilobytes; the scan never lets a tab into a name.
static bool parse_tab_fields(std::string_view rest, log_record& record) {
    const size_t first = rest.find('\t');
    const size_t second = first == std::string_view::npos ? first : rest.find('\t', first + 1);
    if (second == std::string_view::npos || rest.find('\t', second + 1) != std::string_view::npos)
        return false;
    record.name.assign(rest.substr(0, first));
    return parse_numbers(rest.substr(first + 1, second - first - 1), rest.substr(second + 1), record);
}

// Read from the right, since a name may hold blanks and digits: the size,
// the blanks that pad the process id to its column and the gap, the id, the
// gap, and the name padded to its column.
static bool parse_table_fields(std::string_view rest, log_record& record) {
    const size_t kb_start = rest.find_last_not_of("0123456789") + 1;
    if (kb_start == 0 || kb_start == rest.size())
        return false;
    const size_t pid_end = rest.find_last_not_of(' ', kb_start - 1) + 1;
    if (pid_end == 0)
        return false;
    const size_t pid_start = rest.find_last_not_of("0123456789", pid_end - 1) + 1;
    const size_t pid_digits = pid_end - pid_start;
    const size_t padding = pid_digits < PID_COLUMN_WIDTH ? PID_COLUMN_WIDTH - pid_digits : 0;
    if (kb_start - pid_end != padding + COLUMN_GAP_LENGTH)
        return false;
    if (pid_start < NAME_COLUMN_WIDTH + COLUMN_GAP_LENGTH ||
        rest.compare(pid_start - COLUMN_GAP_LENGTH, COLUMN_GAP_LENGTH, COLUMN_GAP) != 0)
        return false;
    std::string_view name = rest.substr(0, pid_start - COLUMN_GAP_LENGTH);
    if (name.size() == NAME_COLUMN_WIDTH)
        name = name.substr(0, name.find_last_not_of(' ') + 1);
    record.name.assign(name);
    return parse_numbers(rest.substr(pid_start, pid_digits), rest.substr(kb_start), record);
}

// The CSV field that begins at `at`, bare or quoted, and `at` moved past
// the comma after it, or to npos after the last. A quoted field
// is unquoted into `unquoted`, which `field` then shows. False for a quote
// left open, a quote in a bare field, or anything between a closing quote
// and the comma.
static bool next_csv_field(std::string_view line, size_t& at, std::string_view& field, std::string& unquoted) {
    static const char QUOTE = '"';
    if (at < line.size() && line[at] == QUOTE) {
        unquoted.clear();
        for (size_t from = at + 1;;) {
            const size_t quote = line.find(QUOTE, from);
            if (quote == std::string_view::npos)
                return false;
            unquoted.append(line.substr(from, quote - from));
            at = quote + 1;
            if (at == line.size() || line[at] != QUOTE)
                break;
            unquoted += QUOTE;
            from = at + 1;
        }
        field = unquoted;
    } else {
        const size_t end = std::min(line.find(',', at), line.size());
        field = line.substr(at, end - at);
        if (field.find(QUOTE) != std::string_view::npos)
            return false;
        at = end;
    }
    if (at == line.size())
        at = std::string_view::npos;
    else if (line[at++] != ',')
        return false;
    return true;
}

// name, pid, working set and private memory in KB, the last perhaps empty;
// each field read before the next, which may unquote into the same text.
static bool parse_csv_fields(std::string_view rest, log_record& record) {
    static const size_t END = std::string_view::npos;
    std::string unquoted;
    std::string_view field;
    size_t at = 0;
    if (!next_csv_field(rest, at, field, unquoted) || at == END)
        return false;
    record.name.assign(field);
    if (!next_csv_field(rest, at, field, unquoted) || at == END ||
        !read_digits(field, MAX_PROCESS_ID_DIGITS, record.pid) || !next_csv_field(rest, at, field, unquoted) ||
        at == END || !read_digits(field, MAX_KILOBYTE_DIGITS, record.kilobytes) ||
        !next_csv_field(rest, at, field, unquoted) || at != END)
        return false;
    if (field.empty())
        return true;
    uint64_t private_kilobytes = 0;
    if (!read_digits(field, MAX_KILOBYTE_DIGITS, private_kilobytes))
        return false;
    record.private_kilobytes = private_kilobytes;
    return true;
}

// Every line of the three headers, split once.
static const std::vector<std::string>& header_lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> split;
        for (const std::string header : {TABLE_HEADER, TAB_HEADER, CSV_HEADER})
            for (size_t start = 0, end; (end = header.find(LINE_END, start)) != std::string::npos; start = end + 2)
                split.push_back(header.substr(start, end - start));
        return split;
    }();
    return lines;
}

static bool is_header_line(std::string_view line) {
    // Log lines, by far the most, begin with the year.
    if (line.empty() || (line[0] >= '0' && line[0] <= '9'))
        return false;
    for (const std::string& header : header_lines())
        if (line == header)
            return true;
    return false;
}

static bool parse_record(std::string_view line, log_record& record) {
    if (parse_timestamp(line.data(), line.size(), record.local_seconds)) {
        if (line.size() > TIMESTAMP_LENGTH && line[TIMESTAMP_LENGTH] == '\t')
            return parse_tab_fields(line.substr(TIMESTAMP_LENGTH + 1), record);
        if (line.size() > TIMESTAMP_LENGTH && line.compare(TIMESTAMP_LENGTH, COLUMN_GAP_LENGTH, COLUMN_GAP) == 0)
            return parse_table_fields(line.substr(TIMESTAMP_LENGTH + COLUMN_GAP_LENGTH), record);
        return false;
    }
    int utc_offset_seconds = 0;
    if (!parse_iso_timestamp(line.data(), line.size(), record.local_seconds, utc_offset_seconds) ||
        line.size() == ISO_TIMESTAMP_LENGTH || line[ISO_TIMESTAMP_LENGTH] != ',')
        return false;
    record.utc_offset_seconds = utc_offset_seconds;
    return parse_csv_fields(line.substr(ISO_TIMESTAMP_LENGTH + 1), record);
}

line_kind parse_log_line(std::string_view line, log_record& record) {
    record.private_kilobytes.reset();
    record.utc_offset_seconds.reset();
    if (is_header_line(line))
        return line_kind::header;
    return parse_record(line, record) ? line_kind::record : line_kind::unreadable;
}
