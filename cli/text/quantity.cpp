#include "cli/text/quantity.h"

#include "proclog/log_time.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

struct unit {
    const char* name;
    double scale;
};

static const double BYTES_PER_KILOBYTE = 1024;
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
    {"m", BYTES_PER_KILOBYTE},
    {"mb", BYTES_PER_KILOBYTE},
    {"mib", BYTES_PER_KILOBYTE},
    {"g", BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE},
    {"gb", BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE},
    {"gib", BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE},
    {"t", BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE},
    {"tb", BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE},
    {"tib", BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE* BYTES_PER_KILOBYTE},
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
    return std::isfinite(kilobytes);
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
    return std::isfinite(kilobytes_per_hour);
}
