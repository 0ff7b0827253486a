// Calendar arithmetic on local time counted in seconds as if it were UTC,
// so that no time zone or summer time comes into it, on every system and
// for every year from 0 to 9999. timegm and gmtime would do part of it, but
// timegm is neither C++ nor on Windows, where kelda-log is built too,
// gmtime differs between systems before 1970, and C++17 has no calendar of
// its own.
#pragma once

constexpr long long SECONDS_PER_MINUTE = 60;
constexpr long long SECONDS_PER_HOUR = 3600;
constexpr long long SECONDS_PER_DAY = 86400;

struct civil_time {
    int year;
    int month;  // 1 to 12
    int day;    // 1 to 31
    int hour;
    int minute;
    int second;
};

// Division that rounds towards minus infinity, for times before 1970 too.
long long floor_divided(long long value, long long divisor);

// Days since 1970-01-01 in the proleptic Gregorian calendar.
long long days_from_civil(int year, int month, int day);
long long seconds_from_civil(const civil_time& time);
civil_time civil_from_seconds(long long seconds);
