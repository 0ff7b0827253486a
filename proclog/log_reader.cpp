#include "proclog/log_reader.h"

#include "platform/utf8_names.h"

#include <cstring>
#include <fstream>
#include <vector>

// Longer than the longest line the log can hold: anything beyond is not
// kept, and the line is unreadable.
static const size_t LONGEST_LINE = LONGEST_LOG_LINE;
static const size_t READ_SIZE = 256 * BYTES_PER_KILOBYTE;

static void count_unreadable(log_reading& reading, long line_number) {
    if (reading.unreadable_lines++ == 0)
        reading.first_unreadable_line = line_number;
}

// One line of the file, its LF taken off, in `record` (which the lines
// share, so that a name's text is seldom allocated); true when it read as a
// header or a record.
static bool take_line(std::string_view line, bool too_long, long line_number, log_record& record,
                      const std::function<void(line_kind, const log_record&)>& take, log_reading& reading) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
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
    std::ifstream file(path_from_utf8(path), std::ios::binary);
    if (!file)
        return false;
    std::vector<char> buffer(READ_SIZE);
    // A line begun in an earlier read, kept up to LONGEST_LINE; a line that
    // lies whole in the buffer is read where it lies.
    std::string begun;
    bool too_long = false;
    bool any_read = false;
    long line_number = 0;
    long long bytes_read = 0;
    log_record record;
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const size_t count = static_cast<size_t>(file.gcount());
        if (file.bad())
            return false;
        for (size_t start = 0; start < count;) {
            const char* end = static_cast<const char*>(std::memchr(buffer.data() + start, '\n', count - start));
            const size_t length = (end ? static_cast<size_t>(end - buffer.data()) : count) - start;
            const std::string_view piece(buffer.data() + start, length);
            start += length + 1;
            if (end != nullptr && begun.empty() && !too_long) {
                any_read = take_line(piece, length > LONGEST_LINE, ++line_number, record, take, reading) || any_read;
                continue;
            }
            const size_t room = LONGEST_LINE - begun.size();
            begun.append(piece.substr(0, room));
            too_long = too_long || length > room;
            if (end == nullptr)
                break;
            any_read = take_line(begun, too_long, ++line_number, record, take, reading) || any_read;
            begun.clear();
            too_long = false;
        }
        bytes_read += static_cast<long long>(count);
        if (!any_read && bytes_read >= NOT_A_LOG_BYTES) {
            reading.not_a_log = true;
            return true;
        }
    }
    if (!begun.empty() || too_long) {
        reading.torn_last_line = true;
        count_unreadable(reading, line_number + 1);
    }
    return true;
}
