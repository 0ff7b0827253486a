#include "cli/text/quantity.h"

#include "platform/size_units.h"
#include "proclog/log_time.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

struct unit {
    const char* name;
    double scale;
};

static const unit DURATION_UNITS[] = {
    {"", 1},
    {"s", 1},
    {"sec", 1},
    {"m", SECONDS_PER_MINUTE},
    {"min", SECONDS_PER_MINUTE},
    {"h", SECONDS_PER_HOUR},
    {"d", SECONDS_PER_DAY},
};
static const unit SIZE_UNITS[] = {
    {"", 1.0 / BYTES_PER_KILOBYTE},
    {"b", 1.0 / BYTES_PER_KILOBYTE},
    {"k", 1},
    {"kb", 1},
    {"kib", 1},
    {"m", KILOBYTES_PER_MEGABYTE},
    {"mb", KILOBYTES_PER_MEGABYTE},
    {"mib", KILOBYTES_PER_MEGABYTE},
    {"g", KILOBYTES_PER_GIGABYTE},
    {"gb", KILOBYTES_PER_GIGABYTE},
    {"gib", KILOBYTES_PER_GIGABYTE},
    {"t", KILOBYTES_PER_TERABYTE},
    {"tb", KILOBYTES_PER_TERABYTE},
    {"tib", KILOBYTES_PER_TERABYTE},
};
// Per what the rate is counted: a unit of time, without a number.
static const unit RATE_UNITS[] = {
    {"s", SECONDS_PER_HOUR},
    {"sec", SECONDS_PER_HOUR},
    {"m", SECONDS_PER_HOUR / SECONDS_PER_MINUTE},
    {"min", SECONDS_PER_HOUR / SECONDS_PER_MINUTE},
    {"h", 1},
    {"d", 1.0 * SECONDS_PER_HOUR / SECONDS_PER_DAY},
};

// Sizes are counted in kilobytes of 64 bits, as the log counts them; a
// rate's amount an hour too.
static const double SIZE_LIMIT_KILOBYTES = 0x1p64;

// The number at the start of `text` and the unit that follows it, folded
// to lower case.
static bool split_number(const std::string& text, double& number, std::string& unit_name) {
    const size_t digits = std::strspn(text.c_str(), "0123456789");
    size_t end = digits;
    if (end < text.size() && text[end] == '.')
        end += 1 + std::strspn(text.c_str() + end + 1, "0123456789");
    if (digits == 0 || end == digits + 1)
        return false;
    number = std::strtod(text.substr(0, end).c_str(), nullptr);
    unit_name.clear();
    for (size_t k = end; k < text.size(); ++k)
        unit_name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
    return std::isfinite(number);
}

template <size_t count>
static bool scale_of(const unit (&units)[count], const std::string& name, double& scale) {
    for (const unit& candidate : units) {
        if (name == candidate.name) {
            scale = candidate.scale;
            return true;
        }
    }
    return false;
}

bool read_duration(const std::string& text, long long& seconds) {
    double number = 0;
    double scale = 0;
    std::string unit_name;
    if (!split_number(text, number, unit_name) || !scale_of(DURATION_UNITS, unit_name, scale))
        return false;
    // A hundred years is more than any log spans; beyond it the count
    // would not fit.
    const double value = std::round(number * scale);
    if (value > 100 * 366 * SECONDS_PER_DAY)
        return false;
    seconds = static_cast<long long>(value);
    return true;
}

bool read_size(const std::string& text, double& kilobytes) {
    double number = 0;
    double scale = 0;
    std::string unit_name;
    if (!split_number(text, number, unit_name) || !scale_of(SIZE_UNITS, unit_name, scale))
        return false;
    kilobytes = number * scale;
    return kilobytes < SIZE_LIMIT_KILOBYTES;
}

bool read_rate(const std::string& text, double& kilobytes_per_hour) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    double kilobytes = 0;
    double scale = 0;
    std::string per;
    for (size_t k = slash + 1; k < text.size(); ++k)
        per += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
    if (!read_size(text.substr(0, slash), kilobytes) || !scale_of(RATE_UNITS, per, scale))
        return false;
    kilobytes_per_hour = kilobytes * scale;
    return kilobytes_per_hour < SIZE_LIMIT_KILOBYTES;
}

// Shown in the largest unit that keeps the size at least 1, with fewer
// decimals in the smaller units, where they matter less.
static const size_unit SHOWN_SIZE_UNITS[] = {
    {"GB", KILOBYTES_PER_GIGABYTE, 2},
    {"MB", KILOBYTES_PER_MEGABYTE, 1},
    {"KB", 1, 0},
};
static const int SHOWN_SIZE_BUFFER_SIZE = 64;

size_unit size_unit_for(double kilobytes) {
    for (const size_unit& unit : SHOWN_SIZE_UNITS)
        if (kilobytes >= double(unit.kilobytes))
            return unit;
    return SHOWN_SIZE_UNITS[sizeof SHOWN_SIZE_UNITS / sizeof SHOWN_SIZE_UNITS[0] - 1];
}

// A whole number of kilobytes below this is shown by integer arithmetic:
// times a hundred it still fits 64 bits.
static const double LARGEST_EXACT_KILOBYTES = 0x1p56;

// `kilobytes` / `unit.kilobytes` (a power of two) with the unit's decimals,
// rounded to the nearest and a tie to even, as printf's "%.*f" rounds the
// quotient, which is exact: a report of many processes shows two sizes a
// row, and printf costs many times the rest of it. Written at `text`;
// returns the end.
static char* exact_quotient(uint64_t kilobytes, const size_unit& unit, char* text, char* end) {
    uint64_t scale = 1;
    for (int k = 0; k < unit.decimals; ++k)
        scale *= 10;
    const uint64_t scaled = kilobytes * scale;
    uint64_t quotient = scaled / unit.kilobytes;
    const uint64_t rest = scaled % unit.kilobytes;
    const uint64_t half = unit.kilobytes / 2;
    if (unit.kilobytes > 1 && (rest > half || (rest == half && quotient % 2 == 1)))
        ++quotient;
    text = std::to_chars(text, end, quotient / scale).ptr;
    if (unit.decimals > 0) {
        // The fraction's digits after a leading 1 that keeps its zeros.
        char fraction[SHOWN_SIZE_BUFFER_SIZE];
        char* fraction_end = std::to_chars(fraction, fraction + sizeof fraction, quotient % scale + scale).ptr;
        *text++ = '.';
        text = std::copy(fraction + 1, fraction_end, text);
    }
    return text;
}

size_t write_human_size(double kilobytes, char* out) {
    static const size_t NUMBER_SIZE = HUMAN_SIZE_SIZE - sizeof " GB";
    const size_unit unit = size_unit_for(std::fabs(kilobytes));
    char* end = out;
    if (kilobytes >= 0 && kilobytes < LARGEST_EXACT_KILOBYTES && kilobytes == std::floor(kilobytes))
        end = exact_quotient(static_cast<uint64_t>(kilobytes), unit, out, out + NUMBER_SIZE);
    else
        end = std::to_chars(out, out + NUMBER_SIZE, kilobytes / double(unit.kilobytes), std::chars_format::fixed,
                            unit.decimals)
                  .ptr;
    *end++ = ' ';
    for (const char* name = unit.name; *name; ++name)
        *end++ = *name;
    *end = '\0';
    return size_t(end - out);
}

std::string human_size(double kilobytes) {
    char text[HUMAN_SIZE_SIZE];
    return {text, write_human_size(kilobytes, text)};
}

// Appended piece by piece: g++ 12 warns of an overlapping copy, wrongly, in
// C++20's concatenation of a literal with a temporary string.
std::string human_rate(double kilobytes_per_hour) {
    std::string rate = kilobytes_per_hour >= 0 ? "+" : "";
    rate += human_size(kilobytes_per_hour);
    rate += "/h";
    return rate;
}

std::string human_duration(long long seconds) {
    if (seconds < SECONDS_PER_MINUTE || seconds % SECONDS_PER_MINUTE != 0)
        return std::to_string(seconds) + " s";
    const long long hours = seconds / SECONDS_PER_HOUR;
    const long long minutes = seconds % SECONDS_PER_HOUR / SECONDS_PER_MINUTE;
    if (hours == 0)
        return std::to_string(minutes) + " min";
    std::string duration = std::to_string(hours) + " h";
    if (minutes != 0) {
        duration += ' ';
        duration += std::to_string(minutes) + " min";
    }
    return duration;
}

// "5m03s": the count of the larger unit, then what is left in the smaller
// one, in two digits.
static std::string two_units(long long seconds, long long larger, char larger_name, long long smaller,
                             char smaller_name) {
    const long long rest = seconds % larger / smaller;
    std::string text = std::to_string(seconds / larger);
    text += larger_name;
    text += static_cast<char>('0' + rest / 10);
    text += static_cast<char>('0' + rest % 10);
    text += smaller_name;
    return text;
}

std::string short_duration(long long seconds) {
    if (seconds < SECONDS_PER_MINUTE) {
        std::string text = std::to_string(seconds);
        text += 's';
        return text;
    }
    if (seconds < SECONDS_PER_HOUR)
        return two_units(seconds, SECONDS_PER_MINUTE, 'm', 1, 's');
    if (seconds < SECONDS_PER_DAY)
        return two_units(seconds, SECONDS_PER_HOUR, 'h', SECONDS_PER_MINUTE, 'm');
    return two_units(seconds, SECONDS_PER_DAY, 'd', SECONDS_PER_HOUR, 'h');
}
