/*
 * Converts between civil dates with times and a count of seconds since 1970-01-01 00:00:00, with
 * no time zone involved. Both directions count years from 1 March in 400-year eras, and
 * floor_divided keeps the arithmetic right before 1970.
 */
#include "cli/calendar.h"

// Counted in 400-year eras that start on 1 March, so the leap day ends a
// year and every era has the same 146,097 days.
static const long long DAYS_PER_ERA = 146097;
static const long long YEARS_PER_ERA = 400;
// Days from 0000-03-01 to 1970-01-01, so days_from_civil(1970, 1, 1) traces to 719468 - 719468 =
// 0.
static const long long DAYS_FROM_ERA_TO_1970 = 719468;

long long floor_divided(long long value, long long divisor) {
    // With a positive divisor, -7 / 2 gives -3 with remainder -1, so this returns -4.
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

long long days_from_civil(int year, int month, int day) {
    const long long march_year = year - (month <= 2 ? 1 : 0);
    const long long era = floor_divided(march_year, YEARS_PER_ERA);
    const long long year_of_era = march_year - era * YEARS_PER_ERA;
    // March is month 0 and February month 11; January gives (153 * 10 + 2) / 5 = 306.
    const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * DAYS_PER_ERA + day_of_era - DAYS_FROM_ERA_TO_1970;
}

long long seconds_from_civil(const civil_time& time) {
    return days_from_civil(time.year, time.month, time.day) * SECONDS_PER_DAY + time.hour * SECONDS_PER_HOUR +
           time.minute * SECONDS_PER_MINUTE + time.second;
}

civil_time civil_from_seconds(long long seconds) {
    const long long days = floor_divided(seconds, SECONDS_PER_DAY) + DAYS_FROM_ERA_TO_1970;
    // Always 0 to 86399: -1 second is day -1 at 86399.
    const long long second_of_day = seconds - floor_divided(seconds, SECONDS_PER_DAY) * SECONDS_PER_DAY;
    const long long era = floor_divided(days, DAYS_PER_ERA);
    const long long day_of_era = days - era * DAYS_PER_ERA;
    // Leaves out the leap days at every 4th year, every 100th year and the era's last day.
    const long long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long month_from_march = (5 * day_of_year + 2) / 153;
    civil_time time{};
    time.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    time.month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    time.year = static_cast<int>(year_of_era + era * YEARS_PER_ERA + (time.month <= 2 ? 1 : 0));
    time.hour = static_cast<int>(second_of_day / SECONDS_PER_HOUR);
    time.minute = static_cast<int>(second_of_day % SECONDS_PER_HOUR / SECONDS_PER_MINUTE);
    time.second = static_cast<int>(second_of_day % SECONDS_PER_MINUTE);
    return time;
}
