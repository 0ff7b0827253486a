// Forming a log line from any name, pid and size: one line ending in CR LF,
// four tab-separated fields in the tab format, the header's columns in the
// table format for names of up to 24 characters, and no control byte that
// could break the file's lines or fields.
// Input: a flag byte (bit 0: tab format), 4 bytes of pid, 8 bytes of working
// set in bytes, then the name (up to the first zero byte).
#include "proclog/log_format.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

static const char TIMESTAMP[] = "2006-03-07 09:05:01";
static const size_t HEADER_BYTES = 1 + sizeof(uint32_t) + sizeof(uint64_t);
static const size_t NAME_COLUMN = 21;
static const size_t PID_COLUMN = 47;
static const size_t SIZE_COLUMN = 59;
static const size_t NAME_WIDTH = 24;

static std::string shown(const std::string& name) {
    std::string safe = name.substr(0, PROCESS_NAME_SIZE - 1);
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return safe;
}

static std::vector<std::string> split_tabs(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEADER_BYTES)
        return 0;
    const log_format format = (data[0] & 1) != 0 ? log_format::tab_separated : log_format::table;
    process_record record = {};
    std::memcpy(&record.pid, data + 1, sizeof record.pid);
    std::memcpy(&record.working_set_bytes, data + 1 + sizeof record.pid, sizeof record.working_set_bytes);
    std::string name(reinterpret_cast<const char*>(data + HEADER_BYTES), size - HEADER_BYTES);
    name = name.substr(0, name.find('\0'));
    const size_t kept = name.copy(record.name, PROCESS_NAME_SIZE - 1);
    record.name[kept] = '\0';

    char line[LOG_LINE_SIZE];
    const size_t length = format_log_line(line, TIMESTAMP, record, format);
    FUZZ_CHECK(length == std::strlen(line));
    const std::string text(line, length);
    FUZZ_CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    const std::string body = text.substr(0, text.size() - 2);
    for (char c : body) {
        const bool printable = static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        FUZZ_CHECK(printable || (format == log_format::tab_separated && c == '\t'));
    }

    const std::string pid_text = std::to_string(record.pid);
    const std::string size_text = std::to_string(record.working_set_bytes / 1024);
    const std::string name_text = shown(name);
    if (format == log_format::tab_separated) {
        FUZZ_CHECK(split_tabs(body) == (std::vector<std::string>{TIMESTAMP, name_text, pid_text, size_text}));
        return 0;
    }
    FUZZ_CHECK(body.compare(0, NAME_COLUMN, std::string(TIMESTAMP) + "  ") == 0);
    FUZZ_CHECK(body.compare(NAME_COLUMN, name_text.size(), name_text) == 0);
    const size_t pid_column = name_text.size() <= NAME_WIDTH ? PID_COLUMN : NAME_COLUMN + name_text.size() + 2;
    const size_t size_column = pid_column + (SIZE_COLUMN - PID_COLUMN);
    FUZZ_CHECK(body.compare(pid_column, pid_text.size(), pid_text) == 0);
    FUZZ_CHECK(body.substr(size_column) == size_text);
    return 0;
}
