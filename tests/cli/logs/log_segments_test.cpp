// Cutting a log into series and segments: runs, gaps, time going back, and
// which records make up one tick's totals.
#include "cli/logs/log_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// 2026-12-12 10:00:00 as the reader counts it; the cases count from there.
const long long BASE = 1797069600;

// "S name pid kb" is a record S seconds after BASE, with " p=P" when it
// has P KB of private memory and " z=O" when it gives its offset from UTC
// as O seconds (as a CSV line does; S is then the local time it shows);
// "H" a header line; "F" the start of another file.
struct segment_case {
    const char* title;
    std::vector<std::string> lines;
    // Each series' samples in the order handed on, series by series in
    // order of first sight (a name's total before its processes): as
    // "name/pid@S=kb", "name/total@S=kb(processes)", with "/P" after the
    // size when it has private memory, " z=O" when its time counts in the
    // offset of O seconds from UTC, " run R" when R is not 0 and " *" when
    // it starts a segment.
    std::vector<std::string> samples;
};

void PrintTo(const segment_case& c, std::ostream* out) {
    *out << c.title;
}

std::string shown(const series_sample& sample) {
    std::string text = sample.name + "/" + (sample.total ? "total" : std::to_string(sample.pid)) + "@" +
                       std::to_string(sample.local_seconds - BASE) + "=" + std::to_string(sample.kilobytes);
    if (sample.private_kilobytes)
        text += "/" + std::to_string(*sample.private_kilobytes);
    if (sample.utc_offset_seconds)
        text += " z=" + std::to_string(*sample.utc_offset_seconds);
    if (sample.total)
        text += "(" + std::to_string(sample.processes) + ")";
    if (sample.run != 0)
        text += " run " + std::to_string(sample.run);
    return text + (sample.starts_segment ? " *" : "");
}

log_record record_of(const std::string& line) {
    char name[32];
    long long offset = 0;
    unsigned pid = 0;
    unsigned long long kilobytes = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "%lld %31s %u %llu", &offset, name, &pid, &kilobytes), 4) << line;
    log_record record{BASE + offset, name, pid, kilobytes};
    if (const size_t at = line.find(" p="); at != std::string::npos)
        record.private_kilobytes = std::stoull(line.substr(at + 3));
    if (const size_t at = line.find(" z="); at != std::string::npos)
        record.utc_offset_seconds = std::stoi(line.substr(at + 3));
    return record;
}

std::vector<std::string> segmented(const std::vector<std::string>& lines) {
    std::vector<std::pair<size_t, std::string>> samples;
    const sample_taker take = [&](const series_sample& sample) { samples.emplace_back(sample.series, shown(sample)); };
    log_segments segments;
    start_file(segments, take);
    for (const std::string& line : lines) {
        if (line == "H")
            segment_line(segments, line_kind::header, log_record{}, take);
        else if (line == "F")
            start_file(segments, take);
        else
            segment_line(segments, line_kind::record, record_of(line), take);
    }
    finish_segments(segments, take);
    std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (const auto& sample : samples)
        texts.push_back(sample.second);
    return texts;
}

class Segments : public testing::TestWithParam<segment_case> {};

TEST_P(Segments, AreCutWhereTheLineStopsBeingContinuous) {
    EXPECT_EQ(segmented(GetParam().lines), GetParam().samples);
}

const segment_case SEGMENT_CASES[] = {
    {"OneRunOfTwoProcesses",
     {"H", "0 a 1 10", "0 a 2 20", "20 a 1 11", "20 a 2 21"},
     {"a/total@0=30(2) *", "a/total@20=32(2)", "a/1@0=10 *", "a/1@20=11", "a/2@0=20 *", "a/2@20=21"}},
    {"HeaderStartsARun",
     {"H", "0 a 1 10", "20 a 1 11", "H", "H", "40 a 1 12"},
     {"a/total@0=10(1) *", "a/total@20=11(1)", "a/total@40=12(1) run 1 *", "a/1@0=10 *", "a/1@20=11",
      "a/1@40=12 run 1 *"}},
    {"LogWithoutAHeaderBeginsWithRunZero",
     {"0 a 1 10", "H", "20 a 1 11"},
     {"a/total@0=10(1) *", "a/total@20=11(1) run 1 *", "a/1@0=10 *", "a/1@20=11 run 1 *"}},
    {"EachFileIsARun",
     {"0 a 1 10", "F", "20 a 1 11"},
     {"a/total@0=10(1) *", "a/total@20=11(1) run 1 *", "a/1@0=10 *", "a/1@20=11 run 1 *"}},
    {"GapOfThreeIntervalsKeepsTheLine",
     {"0 a 1 10", "20 a 1 11", "80 a 1 12"},
     {"a/total@0=10(1) *", "a/total@20=11(1)", "a/total@80=12(1)", "a/1@0=10 *", "a/1@20=11", "a/1@80=12"}},
    {"GapOfMoreThanThreeIntervalsBreaksIt",
     {"0 a 1 10", "20 a 1 11", "81 a 1 12", "101 a 1 13"},
     {"a/total@0=10(1) *", "a/total@20=11(1)", "a/total@81=12(1) *", "a/total@101=13(1)", "a/1@0=10 *", "a/1@20=11",
      "a/1@81=12 *", "a/1@101=13"}},
    {"NameAbsentForAWhileBreaksOnlyItsOwnLines",
     {"0 a 1 10", "0 b 2 5", "20 a 1 11", "20 b 2 5", "40 b 2 5", "60 b 2 5", "80 b 2 5", "100 a 1 12", "100 b 2 5"},
     {"a/total@0=10(1) *", "a/total@20=11(1)", "a/total@100=12(1) *", "a/1@0=10 *", "a/1@20=11", "a/1@100=12 *",
      "b/total@0=5(1) *", "b/total@20=5(1)", "b/total@40=5(1)", "b/total@60=5(1)", "b/total@80=5(1)",
      "b/total@100=5(1)", "b/2@0=5 *", "b/2@20=5", "b/2@40=5", "b/2@60=5", "b/2@80=5", "b/2@100=5"}},
    {"ClockSetBackStartsNewSegments",
     {"0 a 1 10", "20 a 1 11", "40 a 1 12", "-3560 a 1 13", "-3540 a 1 14"},
     {"a/total@0=10(1) *", "a/total@20=11(1)", "a/total@40=12(1)", "a/total@-3560=13(1) *", "a/total@-3540=14(1)",
      "a/1@0=10 *", "a/1@20=11", "a/1@40=12", "a/1@-3560=13 *", "a/1@-3540=14"}},
    // A scan that passes the turn of a second stamps its later records a
    // second on: still one tick, and one total.
    {"TickAcrossTheTurnOfASecondIsOneTick",
     {"0 a 1 10", "0 a 2 20", "20 a 1 10", "21 a 2 20", "40 a 1 10", "40 a 2 20"},
     {"a/total@0=30(2) *", "a/total@20=30(2)", "a/total@40=30(2)", "a/1@0=10 *", "a/1@20=10", "a/1@40=10", "a/2@0=20 *",
      "a/2@21=20", "a/2@40=20"}},
    // Slow scans once a second: each crosses into the second in which the
    // next begins, and the repeated process tells where it does.
    {"SlowScansEverySecondAreATickEach",
     {"0 a 1 10", "0 a 2 20", "1 a 3 30", "1 a 1 10", "1 a 2 20", "2 a 3 30", "2 a 1 10", "2 a 2 20", "3 a 3 30"},
     {"a/total@0=60(3) *", "a/total@1=60(3)", "a/total@2=60(3)", "a/1@0=10 *", "a/1@1=10", "a/1@2=10", "a/2@0=20 *",
      "a/2@1=20", "a/2@2=20", "a/3@1=30 *", "a/3@2=30", "a/3@3=30"}},
    // Logged every 20 seconds, a process started while a slow scan passed
    // the turn of a second is that scan's.
    {"NewProcessLateInASlowScanIsItsTicks",
     {"0 a 1 10", "20 a 1 10", "21 a 2 5", "40 a 1 10", "40 a 2 5"},
     {"a/total@0=10(1) *", "a/total@20=15(2)", "a/total@40=15(2)", "a/1@0=10 *", "a/1@20=10", "a/1@40=10", "a/2@21=5 *",
      "a/2@40=5"}},
    // A program restarted between two ticks: the new process is the next
    // tick's, never summed with the old one.
    {"RestartIsTwoTicks",
     {"0 a 1 10", "20 a 1 10", "40 a 2 3", "60 a 2 4"},
     {"a/total@0=10(1) *", "a/total@20=10(1)", "a/total@40=3(1)", "a/total@60=4(1)", "a/1@0=10 *", "a/1@20=10",
      "a/2@40=3 *", "a/2@60=4"}},
    {"EverySecondEachLineIsATick",
     {"0 a 1 10", "1 a 1 11", "2 a 2 12", "3 a 2 13"},
     {"a/total@0=10(1) *", "a/total@1=11(1)", "a/total@2=12(1)", "a/total@3=13(1)", "a/1@0=10 *", "a/1@1=11",
      "a/2@2=12 *", "a/2@3=13"}},
    // A process that starts in the second its tick began in is that tick's,
    // even where the name is logged every second.
    {"NewProcessInTheSecondItsTickBeganIsThatTicks",
     {"0 a 1 10", "1 a 1 11", "1 a 2 5", "2 a 1 12", "2 a 2 5"},
     {"a/total@0=10(1) *", "a/total@1=16(2)", "a/total@2=17(2)", "a/1@0=10 *", "a/1@1=11", "a/1@2=12", "a/2@1=5 *",
      "a/2@2=5"}},
    // Logged every second, a missed a second and came back with two new
    // processes while b's tick of the second before was being read: a
    // restart, one tick of its own.
    {"RestartASecondIntoAnotherNamesTickIsTheNextTick",
     {"0 a 1 10", "0 b 2 5", "1 b 2 5", "2 a 3 7", "2 a 4 8"},
     {"a/total@0=10(1) *", "a/total@2=15(2)", "a/1@0=10 *", "b/total@0=5(1) *", "b/total@1=5(1)", "b/2@0=5 *",
      "b/2@1=5", "a/3@2=7 *", "a/4@2=8 *"}},
    // a's writer could not write at 20, and wrote what it kept after another
    // writer's line at 40, when process 1 had ended: lines older than the
    // tick being read are a tick of their own.
    {"KeptLinesOlderThanTheTickAreATickOfTheirOwn",
     {"0 a 1 10", "0 a 2 20", "40 a 2 20", "20 a 1 10", "20 a 2 20", "60 a 2 20"},
     {"a/total@0=30(2) *", "a/total@20=30(2)", "a/total@40=20(1)", "a/total@60=20(1)", "a/1@0=10 *", "a/1@20=10",
      "a/2@0=20 *", "a/2@20=20", "a/2@40=20", "a/2@60=20"}},
    // A machine without a clock of its own starts its day at 1970-01-01
    // 00:00:00: a name never seen before is not taken for one logged every
    // second.
    {"ClockAtTheStartOf1970",
     {"-1797069600 b 2 5", "-1797069599 a 1 10", "-1797069599 b 4 6"},
     {"b/total@-1797069600=11(2) *", "b/2@-1797069600=5 *", "a/total@-1797069599=10(1) *", "a/1@-1797069599=10 *",
      "b/4@-1797069599=6 *"}},
    {"TwoNamesInOneTick",
     {"0 a 1 10", "0 b 2 5", "0 a 3 1"},
     {"a/total@0=11(2) *", "a/1@0=10 *", "b/total@0=5(1) *", "b/2@0=5 *", "a/3@0=1 *"}},
    // Two writers in one log, a once a second and b every 5 seconds: b's
    // steps are its own interval, not gaps in a's.
    {"TwoWritersEachKeepTheirOwnInterval",
     {"0 a 1 10", "0 b 2 5", "1 a 1 11", "2 a 1 12", "5 b 2 6", "10 b 2 7"},
     {"a/total@0=10(1) *", "a/total@1=11(1)", "a/total@2=12(1)", "a/1@0=10 *", "a/1@1=11", "a/1@2=12",
      "b/total@0=5(1) *", "b/total@5=6(1)", "b/total@10=7(1)", "b/2@0=5 *", "b/2@5=6", "b/2@10=7"}},
    // a's writer could not write at 40 and 60 and wrote those lines after
    // b's writer had written its own: a's lines are still in order.
    {"AnotherWritersLateLinesCutNoSeries",
     {"0 a 1 10", "0 b 2 5", "20 a 1 11", "20 b 2 5", "40 b 2 5", "60 b 2 5", "40 a 1 12", "60 a 1 13", "80 a 1 14",
      "80 b 2 5"},
     {"a/total@0=10(1) *", "a/total@20=11(1)", "a/total@40=12(1)", "a/total@60=13(1)", "a/total@80=14(1)",
      "a/1@0=10 *",        "a/1@20=11",        "a/1@40=12",        "a/1@60=13",        "a/1@80=14",
      "b/total@0=5(1) *",  "b/total@20=5(1)",  "b/total@40=5(1)",  "b/total@60=5(1)",  "b/total@80=5(1)",
      "b/2@0=5 *",         "b/2@20=5",         "b/2@40=5",         "b/2@60=5",         "b/2@80=5"}},
    // Two writers of one process, one of them late by an interval.
    {"OwnLineLateByAFewIntervalsIsPutBackInPlace",
     {"0 a 1 10", "20 a 1 11", "60 a 1 13", "40 a 1 12", "80 a 1 14"},
     {"a/total@0=10(1) *", "a/total@20=11(1)", "a/total@40=12(1)", "a/total@60=13(1)", "a/total@80=14(1)", "a/1@0=10 *",
      "a/1@20=11", "a/1@40=12", "a/1@60=13", "a/1@80=14"}},
    // Summer time ends: the local time goes back an hour, and the offset
    // from UTC with it.
    {"SummerTimeEndingInLinesWithTheirOffsetIsNoStep",
     {"0 a 1 10 z=7200", "20 a 1 11 z=7200", "40 a 1 12 z=7200", "-3540 a 1 13 z=3600", "-3520 a 1 14 z=3600"},
     {"a/total@0=10 z=7200(1) *", "a/total@20=11 z=7200(1)", "a/total@40=12 z=7200(1)", "a/total@60=13 z=7200(1)",
      "a/total@80=14 z=7200(1)", "a/1@0=10 z=7200 *", "a/1@20=11 z=7200", "a/1@40=12 z=7200", "a/1@60=13 z=7200",
      "a/1@80=14 z=7200"}},
    {"PrivateMemoryIsSummedWhereEveryProcessHasIt",
     {"0 a 1 10 p=4", "0 a 2 20 p=6", "20 a 1 10 p=4", "20 a 2 20"},
     {"a/total@0=30/10(2) *", "a/total@20=30(2)", "a/1@0=10/4 *", "a/1@20=10/4", "a/2@0=20/6 *", "a/2@20=20"}},
};

INSTANTIATE_TEST_SUITE_P(LogSegments, Segments, testing::ValuesIn(SEGMENT_CASES),
                         [](const testing::TestParamInfo<segment_case>& info) { return info.param.title; });

}  // namespace
