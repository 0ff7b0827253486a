// Durations, sizes and rates as typed.
#include "cli/text/quantity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class kind { duration, size, rate };

struct quantity_case {
    const char* title;
    kind what;
    std::string text;
    bool read;
    // Seconds, kilobytes or kilobytes an hour.
    double value;
};

void PrintTo(const quantity_case& c, std::ostream* out) {
    *out << c.title;
}

class Quantities : public testing::TestWithParam<quantity_case> {};

TEST_P(Quantities, AreReadInTheirUnits) {
    const quantity_case& c = GetParam();
    long long seconds = -1;
    double value = -1;
    bool read = false;
    if (c.what == kind::duration) {
        read = read_duration(c.text, seconds);
        value = double(seconds);
    } else if (c.what == kind::size) {
        read = read_size(c.text, value);
    } else {
        read = read_rate(c.text, value);
    }
    ASSERT_EQ(read, c.read);
    if (c.read) {
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

const quantity_case QUANTITY_CASES[] = {
    {"DurationInSeconds", kind::duration, "90s", true, 90},
    {"DurationWithoutUnitIsSeconds", kind::duration, "45", true, 45},
    {"ZeroDuration", kind::duration, "0", true, 0},
    {"DurationInMinutes", kind::duration, "5min", true, 300},
    {"DurationInShortMinutes", kind::duration, "5m", true, 300},
    {"DurationInFractionalHours", kind::duration, "1.5h", true, 5400},
    {"DurationInDays", kind::duration, "2D", true, 172800},
    {"DurationWithUnknownUnit", kind::duration, "5y", false, 0},
    {"DurationWithSign", kind::duration, "-5s", false, 0},
    {"DurationWithBlank", kind::duration, "5 s", false, 0},
    {"DurationWithoutNumber", kind::duration, "min", false, 0},
    {"DurationWithBareFraction", kind::duration, "5.s", false, 0},
    {"DurationBeyondACentury", kind::duration, "99999999999999999999h", false, 0},
    {"SizeInMegabytes", kind::size, "50MB", true, 51200},
    {"SizeInLowerCase", kind::size, "50mb", true, 51200},
    {"SizeInMebibytes", kind::size, "1MiB", true, 1024},
    {"SizeInFractionalGigabytes", kind::size, "1.5G", true, 1572864},
    {"SizeInKilobytes", kind::size, "512KB", true, 512},
    {"SizeWithoutUnitIsBytes", kind::size, "2048", true, 2},
    {"SizeInTerabytes", kind::size, "1TB", true, 1073741824},
    {"SizeWithUnknownUnit", kind::size, "5XB", false, 0},
    {"SizeEmpty", kind::size, "", false, 0},
    {"SizeWithExponent", kind::size, "1e3MB", false, 0},
    {"RatePerHour", kind::rate, "50MB/h", true, 51200},
    {"RatePerMinute", kind::rate, "1MB/min", true, 61440},
    {"RatePerSecond", kind::rate, "1KB/s", true, 3600},
    {"RatePerDay", kind::rate, "24MB/d", true, 1024},
    {"RateWithoutTime", kind::rate, "50MB", false, 0},
    {"RatePerNumberOfHours", kind::rate, "50MB/2h", false, 0},
    {"RateWithBadSize", kind::rate, "fast/h", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Quantity, Quantities, testing::ValuesIn(QUANTITY_CASES),
                         [](const testing::TestParamInfo<quantity_case>& info) { return info.param.title; });

}  // namespace
