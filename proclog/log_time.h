// The time stamp of a log line: local time as "%Y-%m-%d %H:%M:%S". The
// readers count it back in local seconds, the local time counted in seconds
// as if it were UTC, so that no time zone or summer time comes into their
// arithmetic, on every system and for every year from 0 to 9999.
#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>

constexpr int TIMESTAMP_SIZE = 20;
constexpr int TIMESTAMP_LENGTH = TIMESTAMP_SIZE - 1;
// As strftime takes it; the readers of the log show times in it too.
extern const char TIMESTAMP_FORMAT[];

constexpr long long SECONDS_PER_MINUTE = std::chrono::seconds(std::chrono::minutes(1)).count();
constexpr long long SECONDS_PER_HOUR = std::chrono::seconds(std::chrono::hours(1)).count();
constexpr long long SECONDS_PER_DAY = std::chrono::seconds(std::chrono::days(1)).count();

// Writes the local time of `time` into `out` (TIMESTAMP_SIZE bytes).
void format_timestamp(std::time_t time, char* out);

// The time stamp that `text` begins with, in local seconds; false when its
// first TIMESTAMP_LENGTH bytes are not one. A leap second counts as the
// first second of the next minute.
bool parse_timestamp(const char* text, size_t length, long long& local_seconds);

// The time stamp of a CSV line: the local time in ISO 8601 with its offset
// from UTC, "2026-12-13T14:02:05+01:00".
constexpr int ISO_TIMESTAMP_LENGTH = TIMESTAMP_LENGTH + 6;

// The ISO 8601 time stamp that `text` begins with: its local time in local
// seconds, as written, and its offset from UTC in seconds, east of it
// positive; false when its first ISO_TIMESTAMP_LENGTH bytes are not one.
bool parse_iso_timestamp(const char* text, size_t length, long long& local_seconds, int& utc_offset_seconds);

// The calendar fields of a time in local seconds, the inverse of what
// parse_timestamp counts, as strftime's `format` shows them.
void format_local_seconds(long long local_seconds, const char* format, char* out, size_t size);

// Division that rounds towards minus infinity, for times before 1970 too.
long long floor_divided(long long value, long long divisor);
