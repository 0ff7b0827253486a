#include "platform/linux/proc_text.h"

#include <cmath>
#include <cstring>

static const uint64_t BYTES_PER_KB = 1024;
static const uint64_t DECIMAL_BASE = 10;
static const double FULL_LOAD_PERCENT = 100.0;
static const char MEMINFO_TOTAL_KEY[] = "MemTotal:";
static const char MEMINFO_AVAILABLE_KEY[] = "MemAvailable:";
static const char DELETED_SUFFIX[] = " (deleted)";
static const char CONTROL_REPLACEMENT = '?';
static const unsigned char FIRST_PRINTABLE = 0x20;
static const unsigned char DELETE_CHARACTER = 0x7F;

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the decimal number at *text and moves past it; false when there is
// no digit or the number overflows `limit`.
static bool read_decimal(const char** text, uint64_t limit, uint64_t* value) {
    const char* p = *text;
    if (!is_digit(*p))
        return false;
    uint64_t result = 0;
    for (; is_digit(*p); ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (result > (limit - digit) / DECIMAL_BASE)
            return false;
        result = result * DECIMAL_BASE + digit;
    }
    *value = result;
    *text = p;
    return true;
}

static void skip_blanks(const char** text) {
    while (**text == ' ' || **text == '\t')
        ++*text;
}

// The value of the first line that starts with `key`.
static bool meminfo_value(const char* text, const char* key, uint64_t* kb) {
    const size_t key_length = strlen(key);
    for (const char* line = text; *line; ) {
        if (strncmp(line, key, key_length) == 0) {
            const char* value = line + key_length;
            skip_blanks(&value);
            return read_decimal(&value, UINT64_MAX / BYTES_PER_KB, kb);
        }
        const char* end = strchr(line, '\n');
        if (!end)
            break;
        line = end + 1;
    }
    return false;
}

bool parse_meminfo(const char* text, uint64_t* total_kb, uint64_t* available_kb) {
    uint64_t total = 0;
    uint64_t available = 0;
    if (!meminfo_value(text, MEMINFO_TOTAL_KEY, &total) || total == 0)
        return false;
    if (!meminfo_value(text, MEMINFO_AVAILABLE_KEY, &available))
        return false;
    *total_kb = total;
    *available_kb = available;
    return true;
}

DWORD memory_load_from(uint64_t total_kb, uint64_t available_kb) {
    if (available_kb >= total_kb)
        return 0;
    const double used = static_cast<double>(total_kb - available_kb);
    return static_cast<DWORD>(std::lround(FULL_LOAD_PERCENT * used / static_cast<double>(total_kb)));
}

bool parse_statm_resident(const char* text, uint64_t* resident_pages) {
    uint64_t size_pages = 0;
    if (!read_decimal(&text, UINT64_MAX, &size_pages) || *text != ' ')
        return false;
    ++text;
    return read_decimal(&text, UINT64_MAX, resident_pages);
}

bool parse_pid(const char* name, DWORD* pid) {
    // "007" would name process 7 under another path, so only the kernel's
    // own spelling counts.
    if (name[0] == '0')
        return false;
    uint64_t value = 0;
    if (!read_decimal(&name, UINT32_MAX, &value) || *name != '\0')
        return false;
    *pid = static_cast<DWORD>(value);
    return true;
}

const char* program_name_from_link(const char* target, size_t length, size_t* name_length) {
    const size_t suffix_length = sizeof DELETED_SUFFIX - 1;
    if (length >= suffix_length &&
        memcmp(target + length - suffix_length, DELETED_SUFFIX, suffix_length) == 0)
        length -= suffix_length;
    size_t start = length;
    while (start > 0 && target[start - 1] != '/')
        --start;
    *name_length = length - start;
    return target + start;
}

size_t program_name_from_comm(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n')
        --length;
    return length;
}

size_t copy_printable_name(const char* name, size_t length, char* out, size_t size) {
    if (size == 0)
        return 0;
    if (length > size - 1)
        length = size - 1;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        out[i] = (c < FIRST_PRINTABLE || c == DELETE_CHARACTER) ? CONTROL_REPLACEMENT : name[i];
    }
    out[length] = '\0';
    return length;
}
