#include "proclog/log_format.h"

#include "platform/size_units.h"

#include "kelda_version.h"

#include <cstdio>
#include <cstring>
#include <limits>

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
static void quote_csv_field(const char (&name)[PROCESS_NAME_SIZE], char (&field)[LONGEST_CSV_NAME_FIELD + 1]) {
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
    char field[LONGEST_CSV_NAME_FIELD + 1];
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

// Reading is most of what a report costs, so the lines are taken apart by
// hand: the standard searches for a set of characters try each character
// against the set in turn, and substr checks what is checked already.
static bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The bytes from `from` to `to`, which lie in `text`.
static std::string_view part(std::string_view text, size_t from, size_t to) {
    return {text.data() + from, to - from};
}

// Where the digits that end at `end` begin.
static size_t digits_start(std::string_view text, size_t end) {
    while (end > 0 && is_digit(text[end - 1]))
        --end;
    return end;
}

// Where the blanks that end at `end` begin; a name padded to its column
// ends in many, taken eight at a time.
static size_t blanks_start(std::string_view text, size_t end) {
    static const uint64_t EIGHT_BLANKS = 0x2020202020202020;
    for (uint64_t eight = 0; end >= sizeof eight; end -= sizeof eight) {
        std::memcpy(&eight, text.data() + end - sizeof eight, sizeof eight);
        if (eight != EIGHT_BLANKS)
            break;
    }
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return end;
}

// A number in digits only, at most `max_digits` of them, that fits
// `Number`: no sign, blank or prefix.
template <typename Number>
static bool read_digits(std::string_view text, size_t max_digits, Number& value) {
    static const size_t ALWAYS_FITTING_DIGITS = std::numeric_limits<uint64_t>::digits10;
    static const uint64_t LARGEST = std::numeric_limits<uint64_t>::max();
    if (text.empty() || text.size() > max_digits)
        return false;
    uint64_t number = 0;
    const size_t fitting = std::min(text.size(), ALWAYS_FITTING_DIGITS);
    for (size_t k = 0; k < fitting; ++k) {
        if (!is_digit(text[k]))
            return false;
        number = number * 10 + static_cast<unsigned>(text[k] - '0');
    }
    for (size_t k = fitting; k < text.size(); ++k) {
        const unsigned digit = static_cast<unsigned>(text[k] - '0');
        if (!is_digit(text[k]) || number > (LARGEST - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    if (number > std::numeric_limits<Number>::max())
        return false;
    value = static_cast<Number>(number);
    return true;
}

// A line mostly names what the line before it named.
static void assign_name(log_record& record, std::string_view name) {
    if (record.name != name)
        record.name.assign(name);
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
    assign_name(record, part(rest, 0, first));
    return parse_numbers(part(rest, first + 1, second), part(rest, second + 1, rest.size()), record);
}

// Read from the right, since a name may hold blanks and digits: the size,
// the blanks that pad the process id to its column and the gap, the id, the
// gap, and the name padded to its column.
static bool parse_table_fields(std::string_view rest, log_record& record) {
    const size_t kb_start = digits_start(rest, rest.size());
    if (kb_start == 0 || kb_start == rest.size())
        return false;
    const size_t pid_end = blanks_start(rest, kb_start);
    if (pid_end == 0)
        return false;
    const size_t pid_start = digits_start(rest, pid_end);
    const size_t pid_digits = pid_end - pid_start;
    const size_t padding = pid_digits < PID_COLUMN_WIDTH ? PID_COLUMN_WIDTH - pid_digits : 0;
    if (kb_start - pid_end != padding + COLUMN_GAP_LENGTH)
        return false;
    if (pid_start < NAME_COLUMN_WIDTH + COLUMN_GAP_LENGTH ||
        rest.compare(pid_start - COLUMN_GAP_LENGTH, COLUMN_GAP_LENGTH, COLUMN_GAP) != 0)
        return false;
    size_t name_end = pid_start - COLUMN_GAP_LENGTH;
    if (name_end == NAME_COLUMN_WIDTH)
        name_end = blanks_start(rest, name_end);
    assign_name(record, part(rest, 0, name_end));
    return parse_numbers(part(rest, pid_start, pid_end), part(rest, kb_start, rest.size()), record);
}

// The CSV field that begins at `at`, bare or quoted, and `at` moved past
// the comma after it, or to npos after the last. A quoted field
// is unquoted into `unquoted`, which `field` then shows. False for a quote
// left open, a quote in a bare field, or anything between a closing quote
// and the comma.
static bool next_csv_field(std::string_view line, size_t& at, std::string_view& field, std::string& unquoted) {
    if (at < line.size() && line[at] == CSV_QUOTE) {
        unquoted.clear();
        for (size_t from = at + 1;;) {
            const size_t quote = line.find(CSV_QUOTE, from);
            if (quote == std::string_view::npos)
                return false;
            unquoted.append(part(line, from, quote));
            at = quote + 1;
            if (at == line.size() || line[at] != CSV_QUOTE)
                break;
            unquoted += CSV_QUOTE;
            from = at + 1;
        }
        field = unquoted;
    } else {
        const size_t end = std::min(line.find(',', at), line.size());
        field = part(line, at, end);
        if (field.find(CSV_QUOTE) != std::string_view::npos)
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
    assign_name(record, field);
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
            return parse_tab_fields(part(line, TIMESTAMP_LENGTH + 1, line.size()), record);
        if (line.size() > TIMESTAMP_LENGTH && line.compare(TIMESTAMP_LENGTH, COLUMN_GAP_LENGTH, COLUMN_GAP) == 0)
            return parse_table_fields(part(line, TIMESTAMP_LENGTH + COLUMN_GAP_LENGTH, line.size()), record);
        return false;
    }
    int utc_offset_seconds = 0;
    if (!parse_iso_timestamp(line.data(), line.size(), record.local_seconds, utc_offset_seconds) ||
        line.size() == ISO_TIMESTAMP_LENGTH || line[ISO_TIMESTAMP_LENGTH] != ',')
        return false;
    record.utc_offset_seconds = utc_offset_seconds;
    return parse_csv_fields(part(line, ISO_TIMESTAMP_LENGTH + 1, line.size()), record);
}

line_kind parse_log_line(std::string_view line, log_record& record) {
    record.private_kilobytes.reset();
    record.utc_offset_seconds.reset();
    if (is_header_line(line))
        return line_kind::header;
    return parse_record(line, record) ? line_kind::record : line_kind::unreadable;
}
