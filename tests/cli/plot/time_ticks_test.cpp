// The time axis's marks, from seconds to millennia.
#include "cli/plot/time_ticks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

namespace chrono = std::chrono;

// Seconds since 1970-01-01 on the local calendar, with no time zone applied, so cases read as the
// wall-clock times they label; for example at(1970, 1, 2, 1) is 86400 + 3600 = 90000.
long long at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    const chrono::local_days date{chrono::year(year) / month / day};
    return (date + chrono::hours(hour) + chrono::minutes(minute) + chrono::seconds(second)).time_since_epoch().count();
}

struct ticks_case {
    const char* title;
    long long first;
    long long last;
    // The expected labels, in order, of the ticks from first to last inclusive.
    std::vector<std::string> labels;
};

// Lets gtest print a case by its title alone in failure messages.
void PrintTo(const ticks_case& c, std::ostream* out) {
    *out << c.title;
}

class TimeTicks : public testing::TestWithParam<ticks_case> {};

// Each tick must lie within [first, last]; the labels then show both the step and the format
// chosen for the span.
TEST_P(TimeTicks, FallOnRoundTimesWithLabelsOfTheirUnit) {
    std::vector<std::string> labels;
    for (const time_tick& tick : time_ticks(GetParam().first, GetParam().last)) {
        EXPECT_GE(tick.local_seconds, GetParam().first);
        EXPECT_LE(tick.local_seconds, GetParam().last);
        labels.push_back(tick.label);
    }
    EXPECT_EQ(labels, GetParam().labels);
}

// The label format follows the unit and the span: seconds, then minutes, then month-day with the
// time once midnight is crossed, then month-day for weeks, then the full date once a year is
// crossed, then year-month, then the year alone.
const ticks_case TICKS_CASES[] = {
    {"TwoMinutes",
     at(2026, 12, 12, 10, 0, 0),
     at(2026, 12, 12, 10, 2, 0),
     {"10:00:00", "10:00:30", "10:01:00", "10:01:30", "10:02:00"}},
    // Seven marks at 10 s would be too many: quarter minutes.
    {"SeventyFiveSeconds",
     at(2026, 12, 12, 10, 0, 0),
     at(2026, 12, 12, 10, 1, 15),
     {"10:00:00", "10:00:15", "10:00:30", "10:00:45", "10:01:00", "10:01:15"}},
    {"AnHourAndABit",
     at(2026, 12, 12, 9, 58, 10),
     at(2026, 12, 12, 11, 5, 0),
     {"10:00", "10:10", "10:20", "10:30", "10:40", "10:50", "11:00"}},
    {"OverMidnight",
     at(2026, 12, 12, 20, 0, 0),
     at(2026, 12, 13, 8, 0, 0),
     {"12-12 20:00", "12-12 22:00", "12-13 00:00", "12-13 02:00", "12-13 04:00", "12-13 06:00", "12-13 08:00"}},
    {"ThreeWeeksOnMondays", at(2026, 12, 1, 12, 0, 0), at(2026, 12, 22, 0, 0, 0), {"12-07", "12-14", "12-21"}},
    {"DaysIntoTheNextYear",
     at(2026, 12, 20, 0, 0, 0),
     at(2027, 1, 5, 0, 0, 0),
     {"2026-12-21", "2026-12-28", "2027-01-04"}},
    {"AYearInTwoMonthSteps",
     at(2026, 1, 15),
     at(2027, 1, 15),
     {"2026-03", "2026-05", "2026-07", "2026-09", "2026-11", "2027-01"}},
    {"AYearFromTheFirstOfAMonth",
     at(2026, 3, 1),
     at(2027, 3, 1),
     {"2026-03", "2026-05", "2026-07", "2026-09", "2026-11", "2027-01", "2027-03"}},
    {"ClockOf1970", at(1970, 1, 1), at(2026, 12, 12), {"1970", "1980", "1990", "2000", "2010", "2020"}},
    {"YearsZeroTo9999", at(0, 1, 1), at(9999, 12, 31, 23, 59, 59), {"0000", "2000", "4000", "6000", "8000"}},
};

// Each instance is named by its case's title.
INSTANTIATE_TEST_SUITE_P(TimeAxis, TimeTicks, testing::ValuesIn(TICKS_CASES),
                         [](const testing::TestParamInfo<ticks_case>& info) { return info.param.title; });

// Every span from a second to ten thousand years, in steps of a tenth:
// never a crowd of labels, and always a mark or more to read by.
TEST(TimeAxis, NeverHasMoreThanAFewMarksWhateverTheSpan) {
    // A start at seven seconds past the minute, so short spans do not begin on a round time.
    const long long first = at(2026, 12, 12, 10, 0, 7);
    // The span grows by a factor of 1.1 from one second to 3.2e11 seconds, about ten thousand
    // years, giving about 280 spans; the cast truncates, so the first few spans all come out as
    // one second.
    for (double span = 1; span < 3.2e11; span *= 1.1) {
        const std::vector<time_tick> ticks = time_ticks(first, first + static_cast<long long>(span));
        EXPECT_LE(ticks.size(), static_cast<size_t>(MOST_TIME_TICKS + 1)) << span;
        // From a minute up at least two marks are required; shorter spans are held only to the
        // upper bound and to the order.
        if (span >= 60) {
            EXPECT_GE(ticks.size(), 2u) << span;
        }
        // Marks must rise strictly, so no two share a time.
        for (size_t k = 1; k < ticks.size(); ++k)
            EXPECT_GT(ticks[k].local_seconds, ticks[k - 1].local_seconds) << span;
    }
}

}  // namespace
