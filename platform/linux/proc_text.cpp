#include "platform/linux/proc_text.h"

#include <cmath>
#include <cstring>

static const uint64_t DECIMAL_BASE = 10;
static const double FULL_LOAD_PERCENT = 100.0;
static const char MEMINFO_TOTAL_KEY[] = "MemTotal:";
static const char MEMINFO_AVAILABLE_KEY[] = "MemAvailable:";
static const char DELETED_SUFFIX[] = " (deleted)";
static const size_t MAPS_FIELDS_BEFORE_INODE = 4;
static const size_t MAX_PID_DIGITS = 10;
static const DWORD HUNDRED = 100;
static const char DIGIT_PAIRS[] =
    "000102030405060708091011121314151617181920212223242526272829303132333435363738394041424344454647484950515253545556"
    "57585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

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
    for (const char* line = text; *line;) {
        if (strncmp(line, key, key_length) == 0) {
            const char* value = line + key_length;
            skip_blanks(&value);
            return read_decimal(&value, UINT64_MAX / BYTES_PER_KILOBYTE, kb);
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
    // Runs for every entry of the root at every scan, so no test per digit:
    // a value that wrapped had more than ten digits and is refused by its length.
    uint64_t value = 0;
    size_t length = 0;
    for (unsigned digit; (digit = static_cast<unsigned char>(name[length]) - '0') <= 9; ++length)
        value = value * DECIMAL_BASE + digit;
    if (length == 0 || length > MAX_PID_DIGITS || name[length] != '\0' || value > UINT32_MAX)
        return false;
    *pid = static_cast<DWORD>(value);
    return true;
}

// A few comparisons instead of a division a digit.
static size_t decimal_digits(DWORD value) {
    if (value < 100000)
        return value < 100 ? (value < 10 ? 1 : 2) : value < 1000 ? 3 : value < 10000 ? 4 : 5;
    return value < 10000000 ? (value < 1000000 ? 6 : 7) : value < 100000000 ? 8 : value < 1000000000 ? 9 : 10;
}

size_t format_pid_prefix(DWORD pid, char* out) {
    // Runs for every process of every scan, where a formatting call would
    // cost more than the rest: count the digits, then fill from the back two
    // at a time. std::to_chars does the same in libstdc++ 12, but counts the
    // digits by dividing: with it, callgrind counted 301 instructions a
    // process for a scan of 2,000 processes instead of 287.
    const size_t digits = decimal_digits(pid);
    size_t end = digits;
    for (; pid >= HUNDRED; pid /= HUNDRED) {
        end -= 2;
        memcpy(out + end, DIGIT_PAIRS + 2 * (pid % HUNDRED), 2);
    }
    if (pid >= DECIMAL_BASE)
        memcpy(out, DIGIT_PAIRS + 2 * pid, 2);
    else
        out[0] = static_cast<char>('0' + pid);
    out[digits] = '/';
    out[digits + 1] = '\0';
    return digits + 1;
}

bool has_deleted_mark(const char* target, size_t length) {
    const size_t suffix_length = sizeof DELETED_SUFFIX - 1;
    // Asked of every link target: the last byte settles almost all of them.
    return length >= suffix_length && target[length - 1] == DELETED_SUFFIX[suffix_length - 1] &&
           memcmp(target + length - suffix_length, DELETED_SUFFIX, suffix_length) == 0;
}

const char* program_name_from_link(const char* target, size_t length, bool file_deleted, size_t* name_length) {
    if (file_deleted && has_deleted_mark(target, length))
        length -= sizeof DELETED_SUFFIX - 1;
    const char* last_slash = static_cast<const char*>(memrchr(target, '/', length));
    const size_t start = last_slash ? static_cast<size_t>(last_slash - target) + 1 : 0;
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
