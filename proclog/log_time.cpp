#include "proclog/log_time.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace chrono = std::chrono;

const char TIMESTAMP_FORMAT[] = "%Y-%m-%d %H:%M:%S";
// Stands in when the time cannot be shown as a four-digit local year, so the
// line keeps its columns.
static const char UNKNOWN_TIME[] = "0000-00-00 00:00:00";
// Where the time stamp has a digit ('d') or a sign ('+', either), and the
// characters between.
static const char TIMESTAMP_SHAPE[] = "dddd-dd-dd dd:dd:dd";
static const char ISO_TIMESTAMP_SHAPE[] = "dddd-dd-ddTdd:dd:dd+dd:dd";
static const int YEAR_SIZE = 16;
static const unsigned LONGEST_UTC_OFFSET_HOURS = 23;

void format_timestamp(std::time_t time, char* out) {
    const std::tm* local = std::localtime(&time);
    if (local == nullptr || std::strftime(out, TIMESTAMP_SIZE, TIMESTAMP_FORMAT, local) == 0)
        std::snprintf(out, TIMESTAMP_SIZE, "%s", UNKNOWN_TIME);
}

template <size_t size>
static bool has_shape(const char* text, const char (&shape)[size]) {
    for (size_t k = 0; k + 1 < size; ++k) {
        const bool digit = text[k] >= '0' && text[k] <= '9';
        if (shape[k] == 'd' ? !digit : shape[k] == '+' ? text[k] != '+' && text[k] != '-' : text[k] != shape[k])
            return false;
    }
    return true;
}

// The number in the `length` digits at `start`.
static unsigned timestamp_field(const char* text, size_t start, size_t length) {
    unsigned value = 0;
    for (size_t k = start; k < start + length; ++k)
        value = value * 10 + static_cast<unsigned>(text[k] - '0');
    return value;
}

// The date and the time of day in the first TIMESTAMP_LENGTH bytes, whose
// shape is known, whatever stands between the date and the time.
static bool count_local_seconds(const char* text, long long& local_seconds) {
    const unsigned year = timestamp_field(text, 0, 4), month = timestamp_field(text, 5, 2),
                   day = timestamp_field(text, 8, 2), hour = timestamp_field(text, 11, 2),
                   minute = timestamp_field(text, 14, 2), second = timestamp_field(text, 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    // A day past the end of its month counts on into the next, as the
    // calendar does for any year and month that are valid.
    const chrono::local_days date{chrono::year(static_cast<int>(year)) / chrono::month(month) / chrono::day(day)};
    const chrono::local_seconds time = date + chrono::hours(hour) + chrono::minutes(minute) + chrono::seconds(second);
    local_seconds = time.time_since_epoch().count();
    return true;
}

// The lines of one tick mostly share their time stamp: the last one of each
// kind that was counted is kept with its count.
struct counted_timestamp {
    bool known = false;
    char text[ISO_TIMESTAMP_LENGTH];
    long long local_seconds = 0;
    int utc_offset_seconds = 0;
};
static counted_timestamp last_timestamp;
static counted_timestamp last_iso_timestamp;

static bool counted_before(const counted_timestamp& last, const char* text, size_t length) {
    return last.known && std::memcmp(text, last.text, length) == 0;
}

static void remember(counted_timestamp& last, const char* text, size_t length, long long local_seconds,
                     int utc_offset_seconds) {
    std::memcpy(last.text, text, length);
    last.local_seconds = local_seconds;
    last.utc_offset_seconds = utc_offset_seconds;
    last.known = true;
}

bool parse_timestamp(const char* text, size_t length, long long& local_seconds) {
    if (length < TIMESTAMP_LENGTH)
        return false;
    if (counted_before(last_timestamp, text, TIMESTAMP_LENGTH)) {
        local_seconds = last_timestamp.local_seconds;
        return true;
    }
    if (!has_shape(text, TIMESTAMP_SHAPE) || !count_local_seconds(text, local_seconds))
        return false;
    remember(last_timestamp, text, TIMESTAMP_LENGTH, local_seconds, 0);
    return true;
}

bool parse_iso_timestamp(const char* text, size_t length, long long& local_seconds, int& utc_offset_seconds) {
    if (length < ISO_TIMESTAMP_LENGTH)
        return false;
    if (counted_before(last_iso_timestamp, text, ISO_TIMESTAMP_LENGTH)) {
        local_seconds = last_iso_timestamp.local_seconds;
        utc_offset_seconds = last_iso_timestamp.utc_offset_seconds;
        return true;
    }
    if (!has_shape(text, ISO_TIMESTAMP_SHAPE) || !count_local_seconds(text, local_seconds))
        return false;
    const unsigned hours = timestamp_field(text, TIMESTAMP_LENGTH + 1, 2);
    const unsigned minutes = timestamp_field(text, TIMESTAMP_LENGTH + 4, 2);
    if (hours > LONGEST_UTC_OFFSET_HOURS || minutes > 59)
        return false;
    const int offset = static_cast<int>(hours * SECONDS_PER_HOUR + minutes * SECONDS_PER_MINUTE);
    utc_offset_seconds = text[TIMESTAMP_LENGTH] == '-' ? -offset : offset;
    remember(last_iso_timestamp, text, ISO_TIMESTAMP_LENGTH, local_seconds, utc_offset_seconds);
    return true;
}

void format_local_seconds(long long local_seconds, const char* format, char* out, size_t size) {
    // The fields are the calendar's own, filled without the C library's
    // time functions, which differ between systems before 1970 and after
    // 2038; the year is written with four digits here, since strftime
    // leaves years before 1000 short.
    const chrono::local_seconds time{chrono::seconds(local_seconds)};
    const chrono::local_days day = chrono::floor<chrono::days>(time);
    const chrono::year_month_day date{day};
    const chrono::hh_mm_ss clock{time - day};
    char year[YEAR_SIZE];
    std::snprintf(year, sizeof year, "%04d", static_cast<int>(date.year()));
    std::string full_format = format;
    for (size_t at; (at = full_format.find("%Y")) != std::string::npos;)
        full_format.replace(at, 2, year);
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(clock.hours().count());
    fields.tm_min = static_cast<int>(clock.minutes().count());
    fields.tm_sec = static_cast<int>(clock.seconds().count());
    if (std::strftime(out, size, full_format.c_str(), &fields) == 0)
        std::snprintf(out, size, "?");
}

long long floor_divided(long long value, long long divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}
