// The ISO 8601 time stamps of the CSV log in time zones with summer time,
// given as POSIX TZ rules. The Windows runtime reads no such rule (its TZ
// holds a fixed offset and the rules of one country), so this file is not in
// the Windows build.
#include "proclog/log_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

namespace {

struct zone_case {
    const char* title;
    // A POSIX TZ rule, so that no time zone database is needed.
    const char* zone;
    std::time_t time;
    const char* shown;
};

void PrintTo(const zone_case& c, std::ostream* out) {
    *out << c.title;
}

// Sets TZ for one test and puts it back after.
class IsoTimes : public testing::TestWithParam<zone_case> {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        had_zone = zone != nullptr;
        saved_zone = had_zone ? zone : "";
        setenv("TZ", GetParam().zone, 1);
        tzset();
    }
    void TearDown() override {
        if (had_zone)
            setenv("TZ", saved_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had_zone = false;
    std::string saved_zone;
};

TEST_P(IsoTimes, CarryTheirOffsetFromUtc) {
    char text[ISO_TIMESTAMP_LENGTH + 1];
    format_iso_timestamp(GetParam().time, text);
    EXPECT_STREQ(text, GetParam().shown);
}

// 1797166925 is 2026-12-13 13:02:05 UTC; 1784034000 is 2026-07-14 13:00:00
// UTC; 1793512800 is 2026-11-01 06:00:00 UTC, which is 01:00 twice in New
// York.
const zone_case ZONE_CASES[] = {
    {"Utc", "UTC0", 1797166925, "2026-12-13T13:02:05+00:00"},
    {"CentralEuropeInWinter", "CET-1CEST,M3.5.0,M10.5.0/3", 1797166925, "2026-12-13T14:02:05+01:00"},
    {"CentralEuropeInSummer", "CET-1CEST,M3.5.0,M10.5.0/3", 1784034000, "2026-07-14T15:00:00+02:00"},
    {"NewYorkFirstOneOClock", "EST5EDT,M3.2.0,M11.1.0", 1793512800 - 3600, "2026-11-01T01:00:00-04:00"},
    {"NewYorkSecondOneOClock", "EST5EDT,M3.2.0,M11.1.0", 1793512800, "2026-11-01T01:00:00-05:00"},
    {"HalfHourAhead", "IST-5:30", 1797166925, "2026-12-13T18:32:05+05:30"},
};

INSTANTIATE_TEST_SUITE_P(LogFormat, IsoTimes, testing::ValuesIn(ZONE_CASES),
                         [](const testing::TestParamInfo<zone_case>& info) { return info.param.title; });

}  // namespace
