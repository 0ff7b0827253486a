#include "proclog/log_reader.h"

#include "proclog/log_file.h"
#include "proclog/log_format.h"
#include "proclog/log_time.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <vector>

static const char COLUMN_GAP[] = "  ";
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

// Longer than the longest line the log can hold: anything beyond is not
// kept, and the line is unreadable.
static const size_t LONGEST_LINE = LOG_LINE_SIZE;
static const size_t READ_SIZE = 64 * 1024;

static void count_unreadable(log_reading& reading, long line_number) {
    if (reading.unreadable_lines++ == 0)
        reading.first_unreadable_line = line_number;
}

// One line of the file, CR LF or LF taken off; true when it read as a
// header or a record.
static bool take_line(std::string& line, bool too_long, long line_number,
                      const std::function<void(line_kind, const log_record&)>& take, log_reading& reading) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    log_record record;
    const line_kind kind = too_long ? line_kind::unreadable : parse_log_line(line, record);
    if (kind == line_kind::unreadable)
        count_unreadable(reading, line_number);
    else
        take(kind, record);
    return kind != line_kind::unreadable;
}

bool read_log_file(const std::string& path, const std::function<void(line_kind, const log_record&)>& take,
                   log_reading& reading) {
    reading = log_reading{};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<char> buffer(READ_SIZE);
    std::string line;
    bool too_long = false;
    bool any_read = false;
    long line_number = 0;
    long long bytes_read = 0;
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const size_t count = static_cast<size_t>(file.gcount());
        if (file.bad())
            return false;
        for (size_t start = 0; start < count;) {
            const char* end = static_cast<const char*>(std::memchr(buffer.data() + start, '\n', count - start));
            const size_t length = (end ? static_cast<size_t>(end - buffer.data()) : count) - start;
            const size_t room = LONGEST_LINE - line.size();
            line.append(buffer.data() + start, length < room ? length : room);
            too_long = too_long || length > room;
            start += length;
            if (end == nullptr)
                break;
            any_read = take_line(line, too_long, ++line_number, take, reading) || any_read;
            line.clear();
            too_long = false;
            ++start;
        }
        bytes_read += static_cast<long long>(count);
        if (!any_read && bytes_read >= NOT_A_LOG_BYTES) {
            reading.not_a_log = true;
            return true;
        }
    }
    if (!line.empty() || too_long) {
        reading.torn_last_line = true;
        count_unreadable(reading, line_number + 1);
    }
    return true;
}
