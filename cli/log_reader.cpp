#include "cli/log_reader.h"

#include "proclog/log_file.h"
#include "proclog/log_line.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

static const char TIMESTAMP_SHAPE[] = "dddd-dd-dd dd:dd:dd";
static const char COLUMN_GAP[] = "  ";
static const long long SECONDS_PER_DAY = 86400;
static const char LINE_END[] = "\r\n";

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

// The time stamp's field of `length` digits at `start`.
static bool timestamp_field(const std::string& line, size_t start, size_t length, unsigned& value) {
    return read_digits(line.data() + start, length, length, value);
}

// Days since 1970-01-01 in the proleptic Gregorian calendar, counted in
// 400-year eras that start on 1 March, so the leap day ends a year. timegm
// would count them, but it is neither C++ nor on Windows, where kelda-log is
// built too, and C++17 has no calendar of its own.
static long long days_from_civil(int year, int month, int day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long year_of_era = year - era * 400;
    const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

static bool parse_timestamp(const std::string& line, long long& seconds) {
    if (line.size() < TIMESTAMP_LENGTH)
        return false;
    for (size_t k = 0; k < TIMESTAMP_LENGTH; ++k)
        if (TIMESTAMP_SHAPE[k] != 'd' && line[k] != TIMESTAMP_SHAPE[k])
            return false;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!timestamp_field(line, 0, 4, year) || !timestamp_field(line, 5, 2, month) ||
        !timestamp_field(line, 8, 2, day) || !timestamp_field(line, 11, 2, hour) ||
        !timestamp_field(line, 14, 2, minute) || !timestamp_field(line, 17, 2, second))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    seconds =
        days_from_civil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)) * SECONDS_PER_DAY +
        hour * 3600 + minute * 60 + second;
    return true;
}

static bool parse_numbers(const std::string& pid_text, const std::string& kb_text, log_record& record) {
    return read_digits(pid_text.data(), pid_text.size(), PID_COLUMN_WIDTH, record.pid) &&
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

static bool is_header_line(const std::string& line) {
    for (const char* header : {TABLE_HEADER, TAB_HEADER}) {
        const std::string lines = header;
        for (size_t start = 0, end; (end = lines.find(LINE_END, start)) != std::string::npos; start = end + 2)
            if (lines.compare(start, end - start, line) == 0)
                return true;
    }
    return false;
}

line_kind parse_log_line(const std::string& line, log_record& record) {
    if (is_header_line(line))
        return line_kind::header;
    if (!parse_timestamp(line, record.local_seconds) || line.size() == TIMESTAMP_LENGTH)
        return line_kind::unreadable;
    bool parsed = false;
    if (line[TIMESTAMP_LENGTH] == '\t')
        parsed = parse_tab_fields(line.substr(TIMESTAMP_LENGTH + 1), record);
    else if (line.compare(TIMESTAMP_LENGTH, COLUMN_GAP_LENGTH, COLUMN_GAP) == 0)
        parsed = parse_table_fields(line.substr(TIMESTAMP_LENGTH + COLUMN_GAP_LENGTH), record);
    return parsed ? line_kind::record : line_kind::unreadable;
}

static void count_unreadable(log_contents& contents, long line_number) {
    if (contents.unreadable_lines++ == 0)
        contents.first_unreadable_line = line_number;
}

bool read_log_file(const std::string& path, log_contents& contents) {
    contents = log_contents{};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    long line_number = 0;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        ++line_number;
        size_t length = end - start;
        if (length > 0 && bytes[end - 1] == '\r')
            --length;
        log_record record;
        line_kind kind = parse_log_line(bytes.substr(start, length), record);
        if (kind == line_kind::record)
            contents.records.push_back(record);
        else if (kind == line_kind::unreadable)
            count_unreadable(contents, line_number);
    }
    if (start < bytes.size()) {
        contents.torn_last_line = true;
        count_unreadable(contents, line_number + 1);
    }
    return true;
}

void format_local_seconds(long long local_seconds, const char* format, char* out, size_t size) {
    // The count is of local time as if it were UTC; gmtime gives the fields
    // back unchanged by any time zone or summer time.
    const std::time_t time = static_cast<std::time_t>(local_seconds);
    const std::tm* fields = std::gmtime(&time);
    if (fields == nullptr || std::strftime(out, size, format, fields) == 0)
        std::snprintf(out, size, "?");
}
