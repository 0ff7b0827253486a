// Durations, sizes and rates as typed, and as shown.
#include "cli/text/quantity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Picks which reader a case goes through.
enum class kind { duration, size, rate };

struct quantity_case {
    const char* title;
    kind what;
    std::string text;
    // Whether the reader must accept the text; value is compared only when it must.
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
        // Durations come back as whole seconds in a long long and are widened, so all three kinds
        // compare as doubles.
        value = double(seconds);
    } else if (c.what == kind::size) {
        read = read_size(c.text, value);
    } else {
        read = read_rate(c.text, value);
    }
    // Stops the case when acceptance is wrong, so a rejected text never has its value compared.
    ASSERT_EQ(read, c.read);
    if (c.read) {
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// Sizes are in kilobytes with binary units in either case: 50MB is 50 * 1024 = 51200, 1TB is 1024
// * 1024 * 1024, and a bare 2048 is bytes, giving 2. 17179869183 TB is one below 2^34 TB; 2^34 TB
// is 2^64 kilobytes and is rejected. Rates are kilobytes an hour: 1MB/min is 1024 * 60 = 61440,
// 1KB/s is 3600, and 24MB/d is 24 * 1024 / 24 = 1024. A point must be followed by digits.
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
    {"LargestSizeTheLogCounts", kind::size, "17179869183TB", true, 17179869183.0 * 1073741824},
    {"SizeOfTwoToTheSixtyFourKilobytes", kind::size, "17179869184TB", false, 0},
    {"SizeBeyondAnyDouble", kind::size, std::string(400, '9') + "GB", false, 0},
    {"RatePerHour", kind::rate, "50MB/h", true, 51200},
    {"RatePerMinute", kind::rate, "1MB/min", true, 61440},
    {"RatePerSecond", kind::rate, "1KB/s", true, 3600},
    {"RatePerDay", kind::rate, "24MB/d", true, 1024},
    {"RateWithoutTime", kind::rate, "50MB", false, 0},
    {"RatePerNumberOfHours", kind::rate, "50MB/2h", false, 0},
    {"RateWithBadSize", kind::rate, "fast/h", false, 0},
    {"RateOfTwoToTheSixtyFourKilobytesAnHour", kind::rate, "4772185884TB/s", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Quantity, Quantities, testing::ValuesIn(QUANTITY_CASES),
                         [](const testing::TestParamInfo<quantity_case>& info) { return info.param.title; });

// Units change at 1024 and at 1024 * 1024 kilobytes; the top unit holds every larger size up to
// UINT64_MAX.
struct unit_case {
    uint64_t largest_kilobytes;
    const char* unit;
};

void PrintTo(const unit_case& c, std::ostream* out) {
    *out << c.largest_kilobytes << " kB";
}

class SizeUnits : public testing::TestWithParam<unit_case> {};

TEST_P(SizeUnits, AreTheLargestInWhichTheBiggestSizeIsAtLeastOne) {
    EXPECT_STREQ(size_unit_for(GetParam().largest_kilobytes).name, GetParam().unit);
}

const unit_case UNIT_CASES[] = {
    {0, "KB"}, {1023, "KB"}, {1024, "MB"}, {1024 * 1024 - 1, "MB"}, {1024 * 1024, "GB"}, {UINT64_MAX, "GB"},
};

// Without a name generator, instances are named by index, and PrintTo shows the size.
INSTANTIATE_TEST_SUITE_P(Quantity, SizeUnits, testing::ValuesIn(UNIT_CASES));

struct human_case {
    std::string shown;
    std::string expected;
};

// Each figure is formatted when the parameter list is built, before any test runs; the test only
// compares the two strings.
class HumanFigures : public testing::TestWithParam<human_case> {};

TEST_P(HumanFigures, ReadAsPeopleWriteThem) {
    EXPECT_EQ(GetParam().shown, GetParam().expected);
}

// 1024 KB is shown as 1.0 MB. Rates always carry a sign, even +0. A duration of 90 s stays in
// seconds, 5400 splits into 1 h 30 min, and a whole 7200 drops its minutes.
INSTANTIATE_TEST_SUITE_P(
    Quantity, HumanFigures,
    testing::Values(human_case{human_size(0), "0 KB"}, human_case{human_size(1023), "1023 KB"},
                    human_case{human_size(1024), "1.0 MB"}, human_case{human_size(1536 * 1024), "1.50 GB"},
                    human_case{human_rate(61440), "+60.0 MB/h"}, human_case{human_rate(-512), "-512 KB/h"},
                    human_case{human_rate(0), "+0 KB/h"}, human_case{human_duration(45), "45 s"},
                    human_case{human_duration(300), "5 min"}, human_case{human_duration(5400), "1 h 30 min"},
                    human_case{human_duration(7200), "2 h"}, human_case{human_duration(90), "90 s"}));

}  // namespace
