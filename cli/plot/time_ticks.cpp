/*
 * Picks the time-axis marks for a span of local seconds. step_for takes the first of TIME_STEPS
 * whose rough length gives fewer than MOST_TIME_TICKS marks over the span. first_mark and
 * next_mark then walk the marks in that step's unit. Seconds and days are plain arithmetic; months
 * and years go through calendar dates, so each mark falls on the first of a month or year.
 * label_format picks one pattern that shows as much of the date as the step and span need.
 */
#include "cli/plot/time_ticks.h"

#include "proclog/log_time.h"

namespace chrono = std::chrono;

enum class time_unit { second, day, month, year };

struct time_step {
    time_unit unit;
    long long count;
};

// Round numbers of each unit; the first whose marks fit is taken.
static const time_step TIME_STEPS[] = {
    {time_unit::second, 1},     {time_unit::second, 2},    {time_unit::second, 5},     {time_unit::second, 10},
    {time_unit::second, 15},    {time_unit::second, 30},   {time_unit::second, 60},    {time_unit::second, 120},
    {time_unit::second, 300},   {time_unit::second, 600},  {time_unit::second, 900},   {time_unit::second, 1800},
    {time_unit::second, 3600},  {time_unit::second, 7200}, {time_unit::second, 10800}, {time_unit::second, 21600},
    {time_unit::second, 43200}, {time_unit::day, 1},       {time_unit::day, 2},        {time_unit::day, 7},
    {time_unit::day, 14},       {time_unit::month, 1},     {time_unit::month, 2},      {time_unit::month, 3},
    {time_unit::month, 6},      {time_unit::year, 1},      {time_unit::year, 2},       {time_unit::year, 5},
    {time_unit::year, 10},      {time_unit::year, 20},     {time_unit::year, 50},      {time_unit::year, 100},
    {time_unit::year, 200},     {time_unit::year, 500},    {time_unit::year, 1000},    {time_unit::year, 2000},
    {time_unit::year, 5000},
};
// The Gregorian calendar's average month and year.
static const long long SECONDS_PER_AVERAGE_YEAR = chrono::seconds(chrono::years(1)).count();
static const long long SECONDS_PER_AVERAGE_MONTH = chrono::seconds(chrono::months(1)).count();
static const chrono::year_month JANUARY_OF_YEAR_ZERO = chrono::year(0) / chrono::January;
// Weeks are marked on Mondays, the first of them after 1970-01-01.
static const long long DAYS_TO_FIRST_MONDAY = (chrono::Monday - chrono::weekday(chrono::local_days())).count();
static const long long DAYS_PER_WEEK = chrono::weeks(1) / chrono::days(1);
static const int TICK_LABEL_BUFFER_SIZE = 32;

static long long rough_seconds(const time_step& step) {
    switch (step.unit) {
    case time_unit::second: return step.count;
    // Days have a fixed length here, so day steps and day marks are plain multiples of
    // SECONDS_PER_DAY.
    case time_unit::day: return step.count * SECONDS_PER_DAY;
    case time_unit::month: return step.count * SECONDS_PER_AVERAGE_MONTH;
    case time_unit::year: return step.count * SECONDS_PER_AVERAGE_YEAR;
    }
    return step.count;
}

static time_step step_for(long long span) {
    for (const time_step& step : TIME_STEPS)
        if (span / rough_seconds(step) < MOST_TIME_TICKS)
            return step;
    // A span too long even for the largest step still gets it; the count limit in time_ticks then
    // bounds the marks.
    return TIME_STEPS[sizeof TIME_STEPS / sizeof TIME_STEPS[0] - 1];
}

// The calendar day of a time, and the time at which a day begins.
static chrono::year_month_day date_of(long long local_seconds) {
    return chrono::year_month_day{chrono::floor<chrono::days>(chrono::local_seconds{chrono::seconds(local_seconds)})};
}

static long long start_of(chrono::year_month_day date) {
    return chrono::local_seconds{chrono::local_days{date}}.time_since_epoch().count();
}

static const char* label_format(const time_step& step, long long first, long long last) {
    // Whether the span crosses midnight decides if minute labels also carry the month and day.
    const bool over_days = date_of(first) != date_of(last);
    switch (step.unit) {
    case time_unit::second:
        if (step.count < SECONDS_PER_MINUTE)
            return "%H:%M:%S";
        return over_days ? "%m-%d %H:%M" : "%H:%M";
    // Day labels carry the year only when the span crosses into another year.
    case time_unit::day: return date_of(first).year() != date_of(last).year() ? "%Y-%m-%d" : "%m-%d";
    case time_unit::month: return "%Y-%m";
    case time_unit::year: return "%Y";
    }
    return "%Y";
}

// Months counted from January of year 0.
static long long month_number(chrono::year_month_day date) {
    // Subtracting year_months gives a count of months: March of year 1 is 14.
    return (date.year() / date.month() - JANUARY_OF_YEAR_ZERO).count();
}

static long long month_start(long long month) {
    return start_of(JANUARY_OF_YEAR_ZERO / chrono::day(1) + chrono::months(month));
}

static long long year_start(long long year) {
    return start_of(chrono::year(static_cast<int>(year)) / chrono::January / 1);
}

static long long rounded_up(long long value, long long step) {
    // Rounds up by floor division of the negated value. 7 with a step of 5 gives -floor(-7/5) × 5
    // = 10, while 10 stays 10.
    return -floor_divided(-value, step) * step;
}

// The first mark at or after `first`.
static long long first_mark(const time_step& step, long long first) {
    const chrono::year_month_day from = date_of(first);
    switch (step.unit) {
    case time_unit::second: return rounded_up(first, step.count);
    case time_unit::day: {
        // Steps of whole weeks are counted from that Monday, so 7- and 14-day marks fall on
        // Mondays. Other day steps are counted from day 0, so they fall on midnights.
        const long long anchor = step.count % DAYS_PER_WEEK == 0 ? DAYS_TO_FIRST_MONDAY * SECONDS_PER_DAY : 0;
        return anchor + rounded_up(first - anchor, step.count * SECONDS_PER_DAY);
    }
    case time_unit::month: {
        // The current month counts only if it starts exactly at first. The month number is then
        // rounded up to a multiple of the step, so 3-month marks fall on January, April, July and
        // October.
        const long long month = month_number(from) + (month_start(month_number(from)) < first ? 1 : 0);
        return month_start(rounded_up(month, step.count));
    }
    case time_unit::year: {
        const int year = static_cast<int>(from.year());
        // Years round up the same way, so 10-year marks fall on years that are multiples of 10.
        return year_start(rounded_up(year + (year_start(year) < first ? 1 : 0), step.count));
    }
    }
    return first;
}

static long long next_mark(const time_step& step, long long mark) {
    const chrono::year_month_day at = date_of(mark);
    switch (step.unit) {
    case time_unit::second: return mark + step.count;
    case time_unit::day: return mark + step.count * SECONDS_PER_DAY;
    // Months and years step through the calendar from the current mark rather than by an average
    // length, so every mark stays on a first day.
    case time_unit::month: return month_start(month_number(at) + step.count);
    case time_unit::year: return year_start(static_cast<int>(at.year()) + step.count);
    }
    return mark + step.count;
}

std::vector<time_tick> time_ticks(long long first, long long last) {
    const time_step step = step_for(last - first);
    const char* format = label_format(step, first, last);
    std::vector<time_tick> ticks;
    // Months and years differ in length; the count bounds the marks all
    // the same.
    for (long long mark = first_mark(step, first); mark <= last && ticks.size() <= MOST_TIME_TICKS;
         mark = next_mark(step, mark)) {
        char label[TICK_LABEL_BUFFER_SIZE];
        // Every label uses the one pattern chosen for the whole axis, so labels along it stay
        // alike.
        format_local_seconds(mark, format, label, sizeof label);
        ticks.push_back({mark, label});
    }
    return ticks;
}
