#include "platform/linux/proc_text.h"

#include <cmath>
#include <cstring>

static const uint64_t BYTES_PER_KB = 1024;
static const uint64_t DECIMAL_BASE = 10;
static const double FULL_LOAD_PERCENT = 100.0;
static const char MEMINFO_TOTAL_KEY[] = "MemTotal:";
static const char MEMINFO_AVAILABLE_KEY[] = "MemAvailable:";
static const char DELETED_SUFFIX[] = " (deleted)";
static const size_t MAPS_FIELDS_BEFORE_INODE = 4;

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

bool parse_statm(const char* text, uint64_t* size_pages, uint64_t* resident_pages) {
    uint64_t size = 0;
    uint64_t resident = 0;
    if (!read_decimal(&text, UINT64_MAX, &size) || *text != ' ')
        return false;
    ++text;
    if (!read_decimal(&text, UINT64_MAX, &resident))
        return false;
    *size_pages = size;
    *resident_pages = resident;
    return true;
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

size_t format_pid_prefix(DWORD pid, char* out) {
    // Digits are made from the back; this runs for every process of every
    // scan, where a formatting call would cost more than the rest.
    char digits[PID_PREFIX_SIZE];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + pid % DECIMAL_BASE);
        pid /= DECIMAL_BASE;
    } while (pid != 0);
    size_t length = 0;
    while (count > 0)
        out[length++] = digits[--count];
    out[length++] = '/';
    out[length] = '\0';
    return length;
}

bool has_deleted_mark(const char* target, size_t length) {
    const size_t suffix_length = sizeof DELETED_SUFFIX - 1;
    return length >= suffix_length && memcmp(target + length - suffix_length, DELETED_SUFFIX, suffix_length) == 0;
}

const char* program_name_from_link(const char* target, size_t length, bool file_deleted, size_t* name_length) {
    if (file_deleted && has_deleted_mark(target, length))
        length -= sizeof DELETED_SUFFIX - 1;
    size_t start = length;
    while (start > 0 && target[start - 1] != '/')
        --start;
    *name_length = length - start;
    return target + start;
}

// "start-end perms offset major:minor inode   path"
bool parse_maps_line(const char* line, size_t length, uint64_t* inode, const char** path, size_t* path_length) {
    const char* end = line + length;
    const char* p = line;
    for (size_t field = 0; field < MAPS_FIELDS_BEFORE_INODE; ++field) {
        while (p < end && *p != ' ')
            ++p;
        if (p == end)
            return false;
        ++p;
    }
    uint64_t value = 0;
    if (p == end || !is_digit(*p))
        return false;
    for (; p < end && is_digit(*p); ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (value > (UINT64_MAX - digit) / DECIMAL_BASE)
            return false;
        value = value * DECIMAL_BASE + digit;
    }
    while (p < end && *p == ' ')
        ++p;
    *inode = value;
    *path = p;
    *path_length = static_cast<size_t>(end - p);
    return true;
}

size_t program_name_from_comm(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n')
        --length;
    return length;
}

size_t copy_name(const char* name, size_t length, char* out, size_t size) {
    if (size == 0)
        return 0;
    if (length > size - 1)
        length = size - 1;
    memcpy(out, name, length);
    out[length] = '\0';
    return length;
}
