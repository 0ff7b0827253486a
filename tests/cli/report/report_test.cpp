// kelda-log report: the summaries, the verdicts of each name, its processes
// together and each process, the table and the fields, and the exit status
// on limits.
#include "cli/report/report.h"

#include "cli/report/report_table.h"
#include "cli/report/series_summary.h"
#include "proclog/log_format.h"
#include "tests/support/memory_shapes.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The whole table, and the whole tab-separated text, of these names.
std::string report_table(const std::vector<judged_name>& names) {
    table_rows table;
    for (const judged_name& name : names)
        add_table_rows(table, name);
    std::string text;
    lay_out_table(table, [&](std::string_view piece) { text.append(piece); });
    return text;
}

std::string report_tab_separated(const std::vector<judged_name>& names) {
    std::string text = tab_separated_header();
    for (const judged_name& name : names)
        append_tab_separated_rows(text, name);
    return text;
}

const long long FIRST_SECONDS = 1797069600;  // 2026-12-12 10:00:00
const std::string PROGRAM = "app";

series_sample sample(long long offset, uint64_t kilobytes, int run, bool starts,
                     std::optional<uint64_t> private_kilobytes = std::nullopt) {
    return {0, PROGRAM, 7, false, 1, FIRST_SECONDS + offset, kilobytes, run, starts, private_kilobytes};
}

TEST(SeriesSummary, FirstAndLastSeenAreTheEarliestAndLatestWhateverTheOrderOfTheLogs) {
    series_summaries summaries;
    // The later log given first: its samples are read before the earlier.
    for (int k = 0; k < 10; ++k)
        summarize_sample(summaries, sample(1000 + k * 20, 3000 + k, 0, k == 0), 0);
    for (int k = 0; k < 10; ++k)
        summarize_sample(summaries, sample(k * 20, 1000 + k, 1, k == 0), 0);
    const series_summary& summary = summaries[0];
    EXPECT_EQ(summary.runs, 2);
    EXPECT_EQ(summary.first_seconds, FIRST_SECONDS);
    EXPECT_EQ(summary.first_kilobytes, 1000u);
    EXPECT_EQ(summary.last_seconds, FIRST_SECONDS + 1180);
    EXPECT_EQ(summary.last_kilobytes, 3009u);
    EXPECT_EQ(summary.peak_kilobytes, 3009u);
}

TEST(SeriesSummary, LeavesEachSegmentsWarmUpOutOfTheVerdict) {
    series_summaries summaries;
    for (int run = 0; run < 2; ++run)
        for (int k = 0; k < 10; ++k)  // every 20 s: the first three of each segment are its first minute
            summarize_sample(summaries, sample(run * 1000 + k * 20, 2000, run, k == 0), 60);
    EXPECT_EQ(summaries[0].judged_samples, 14);
    EXPECT_EQ(summaries[0].working_set->samples, 14);
    EXPECT_EQ(summaries[0].peak_kilobytes, 2000u);
}

struct private_case {
    const char* title;
    // Which samples carry private memory: 'p' does, '-' does not.
    const char* carried;
    bool on_private;
};

void PrintTo(const private_case& c, std::ostream* out) {
    *out << c.title;
}

class PrivateMemory : public testing::TestWithParam<private_case> {};

TEST_P(PrivateMemory, IsJudgedOnlyWhenEverySampleCarriesIt) {
    series_summaries summaries;
    const std::string carried = GetParam().carried;
    for (size_t k = 0; k < carried.size(); ++k)
        summarize_sample(
            summaries,
            sample(long(k) * 20, 5000, 0, k == 0, carried[k] == 'p' ? std::optional<uint64_t>(4000) : std::nullopt), 0);
    EXPECT_EQ(judged_on_private(summaries[0]), GetParam().on_private);
    EXPECT_EQ(kept_trend(summaries[0], judged_on_private(summaries[0])),
              GetParam().on_private ? summaries[0].private_memory.get() : summaries[0].working_set.get());
}

const private_case PRIVATE_CASES[] = {
    {"EverySample", "pppppppppppp", true},
    {"NoSample", "------------", false},
    {"AllButTheFirst", "-ppppppppppp", false},
    {"AllButOneInTheMiddle", "ppppp-pppppp", false},
};

INSTANTIATE_TEST_SUITE_P(SeriesSummary, PrivateMemory, testing::ValuesIn(PRIVATE_CASES),
                         [](const testing::TestParamInfo<private_case>& info) { return info.param.title; });

// A program that reads a file through a mapping grows its working set by
// the file's pages, which the system may drop at will; its private memory
// holds still. One that leaks grows both.
TEST(SeriesSummary, JudgesAFileReadThroughAMappingOnItsPrivateMemory) {
    series_summaries summaries;
    for (long long k = 0; k < 300; ++k) {
        const uint64_t mapped = uint64_t(std::min<long long>(k, 60) * 5 * 1024);  // 300 MB over a minute
        const uint64_t leaked = uint64_t(k * 100);
        summarize_sample(summaries, {0, PROGRAM, 7, false, 1, FIRST_SECONDS + k, 20000 + mapped, 0, k == 0, 8000}, 0);
        summarize_sample(summaries,
                         {1, PROGRAM, 8, false, 1, FIRST_SECONDS + k, 20000 + leaked, 0, k == 0, 8000 + leaked}, 0);
    }
    EXPECT_STREQ(shape_name(judge_shape(*kept_trend(summaries[0], judged_on_private(summaries[0]))).shape), "steady");
    EXPECT_STREQ(shape_name(judge_shape(*kept_trend(summaries[1], judged_on_private(summaries[1]))).shape), "growing");
}

judged_series series_of(series_kind kind, const std::string& name, uint32_t pid, memory_shape shape,
                        double kilobytes_per_hour = 0, double lowest = 0) {
    judged_series series;
    series.kind = kind;
    series.name = name;
    series.pid = pid;
    series.runs = 1;
    series.first_seconds = FIRST_SECONDS;
    series.last_seconds = FIRST_SECONDS + 2 * HOUR + 14 * MINUTE + 5;
    series.first_kilobytes = 2048;
    series.last_kilobytes = 63488;
    series.peak_kilobytes = 65536;
    series.verdict.shape = shape;
    series.verdict.fit.samples = 400;
    series.verdict.fit.seconds = 8045;
    series.verdict.fit.kilobytes_per_hour = kilobytes_per_hour;
    series.verdict.fit.lowest_kilobytes_per_hour = lowest;
    series.verdict.fit.highest_kilobytes_per_hour = 2 * kilobytes_per_hour - lowest;
    return series;
}

std::vector<judged_name> two_names() {
    std::vector<judged_name> names(2);
    names[0].total = series_of(series_kind::total, "My Tool", 0, memory_shape::growing, 61440, 51200);
    names[0].each = std::make_unique<judged_series>(series_of(series_kind::each, "My Tool", 0, memory_shape::steady));
    names[0].processes.push_back(series_of(series_kind::process, "My Tool", 4242, memory_shape::too_early_to_tell));
    names[0].processes.push_back(series_of(series_kind::process, "My Tool", 4243, memory_shape::too_little_data));
    names[1].total = series_of(series_kind::total, "tool\twith a tab", 0, memory_shape::sawtooth, 10, -10);
    return names;
}

TEST(ReportTable, PutsEachNameAboveItsRowsAndTheRateOfALeakBeneathIt) {
    EXPECT_EQ(report_table(two_names()), "  process  first seen             for     peak     last  verdict\n"
                                         "My Tool\n"
                                         "  total    2026-12-12 10:00:00  2h14m  64.0 MB  62.0 MB  growing\n"
                                         "           +60.0 MB/h, at least +50.0 MB/h\n"
                                         "  each     2026-12-12 10:00:00  2h14m  64.0 MB  62.0 MB  steady\n"
                                         "  4242     2026-12-12 10:00:00  2h14m  64.0 MB  62.0 MB  too early to tell\n"
                                         "  4243     2026-12-12 10:00:00  2h14m  64.0 MB  62.0 MB  too little data\n"
                                         "tool<U+0009>with a tab\n"
                                         "  total    2026-12-12 10:00:00  2h14m  64.0 MB  62.0 MB  sawtooth\n");
}

size_t characters(const std::string& line) {
    size_t count = 0;
    for (char c : line)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(ReportTable, FitsEightyColumnsWithLongNamesPidsAndSizes) {
    std::vector<judged_name> names = two_names();
    const std::string long_name = std::string(100, 'x') + "\xC3\xBC" + std::string(70, 'y');
    names[1].total.name = long_name;
    names[0].processes[0].pid = 4294967295u;
    names[0].processes[0].peak_kilobytes = 1023 * 1024 + 900;  // 1023.9 MB
    names[0].processes[0].last_kilobytes = 1023 * 1024 + 900;
    names[0].processes[0].last_seconds = FIRST_SECONDS + 400 * DAY;
    const std::string table = report_table(names);
    std::istringstream lines(table);
    std::string joined;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(characters(line), TABLE_WIDTH) << line;
        joined += line;
    }
    EXPECT_NE(joined.find(long_name), std::string::npos) << table;
    EXPECT_NE(table.find("\n              too early to tell\n"), std::string::npos) << table;
}

TEST(ReportTabSeparated, GivesEveryFigureAndNamesAsTheTableShowsThem) {
    std::vector<judged_name> names = two_names();
    names[1].total.name = "evil\xE2\x80\xAEtxt.exe\x1B[2J\tx\ny";
    EXPECT_EQ(report_tab_separated(names),
              "name\tpid\truns\tfirst_seen\tlast_seen\tfirst_kb\tlast_kb\tpeak_kb\tjudged\tgrowth_kb_per_hour\t"
              "lowest_kb_per_hour\thighest_kb_per_hour\tfitted_samples\tverdict\n"
              "My Tool\ttotal\t1\t2026-12-12 10:00:00\t2026-12-12 12:14:05\t2048\t63488\t65536\tworking_set\t61440.0\t"
              "51200.0\t71680.0\t400\tgrowing\n"
              "My Tool\teach\t1\t2026-12-12 10:00:00\t2026-12-12 12:14:05\t2048\t63488\t65536\tworking_set\t0.0\t"
              "0.0\t0.0\t400\tsteady\n"
              "My Tool\t4242\t1\t2026-12-12 10:00:00\t2026-12-12 12:14:05\t2048\t63488\t65536\tworking_set\t0.0\t"
              "0.0\t0.0\t400\ttoo early to tell\n"
              "My Tool\t4243\t1\t2026-12-12 10:00:00\t2026-12-12 12:14:05\t2048\t63488\t65536\tworking_set\t0.0\t"
              "0.0\t0.0\t400\ttoo little data\n"
              "evil<U+202E>txt.exe<U+001B>[2J<U+0009>x<U+000A>y\ttotal\t1\t2026-12-12 10:00:00\t"
              "2026-12-12 12:14:05\t2048\t63488\t65536\tworking_set\t10.0\t-10.0\t30.0\t400\tsawtooth\n");
}

// Writes a tab-separated log of the records, one header, in a scratch
// folder of its own.
class Report : public testing::Test {
protected:
    struct record {
        long long seconds;
        std::string name;
        uint32_t pid;
        uint64_t kilobytes;
    };

    void SetUp() override {
        scratch.emplace("report");
        folder = scratch->path();
        options.log_paths = {(folder / "kelda.log").string()};
    }
    void TearDown() override { scratch.reset(); }

    void write_log(const std::vector<record>& records) {
        std::ofstream log(folder / "kelda.log", std::ios::binary);
        log << TAB_HEADER;
        for (const record& r : records) {
            char time[TIMESTAMP_SIZE];
            format_local_seconds(FIRST_SECONDS + r.seconds, TIMESTAMP_FORMAT, time, sizeof time);
            log << time << '\t' << r.name << '\t' << r.pid << '\t' << r.kilobytes << "\r\n";
        }
    }

    exit_status run(std::string& out, std::string& err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const exit_status status = run_report(options);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    // The verdict of each row, as "name label verdict" lines.
    std::string verdicts() {
        options.tab_separated = true;
        std::string out, err;
        EXPECT_NE(run(out, err), exit_status::failure) << err;
        std::istringstream rows(out);
        std::string said;
        std::string row;
        std::getline(rows, row);
        while (std::getline(rows, row)) {
            std::vector<std::string> fields;
            std::istringstream split(row);
            for (std::string field; std::getline(split, field, '\t');)
                fields.push_back(field);
            said += fields.at(0) + " " + fields.at(1) + " " + fields.back() + "\n";
        }
        return said;
    }

    std::optional<scratch_folder> scratch;
    fs::path folder;
    report_options options;
};

// Names come in the order first seen, each with its total, its processes
// taken together and its processes in the order they were first seen, even
// where a name's process first comes after another name's.
TEST_F(Report, ListsNamesInOrderOfFirstSightEachWithItsProcesses) {
    write_log({{0, "b", 5, 100},
               {0, "a", 3, 200},
               {20, "b", 5, 100},
               {20, "a", 3, 200},
               {20, "c", 9, 300},
               {40, "c", 9, 300},
               {40, "a", 7, 400},
               {40, "b", 5, 100},
               {40, "a", 3, 200}});
    EXPECT_EQ(verdicts(), "b total too little data\n"
                          "b 5 too little data\n"
                          "a total too little data\n"
                          "a each too little data\n"
                          "a 3 too little data\n"
                          "a 7 too little data\n"
                          "c total too little data\n"
                          "c 9 too little data\n");
}

// Every 20 seconds for 20 minutes (60 ticks): "leaky" gains 100 KB a tick;
// "flat" gains a page every 5 ticks, a page up and down at every other, so
// that even its least rate rises, but by less than a leak's 64 KB; "cache"
// fills 5 MB over 14 minutes under a sawtooth of 1 MB a minute, so that it
// levels off although even its least rate rises.
class LeakyAndFlat : public Report {
protected:
    void SetUp() override {
        Report::SetUp();
        const long long last_tick = 59 * 20;
        const memory_shape_function saw = sawtooth(MEGABYTE, MINUTE, MINUTE / 2);
        const memory_shape_function fill = filling(5 * MEGABYTE, 0, 14 * MINUTE);
        const std::vector<shaped_sample> cache = shaped_samples(
            {2 * MEGABYTE, [=](double seconds) { return saw(seconds) + fill(seconds); }, 20}, last_tick, 1);
        std::vector<record> records;
        for (int k = 0; k < 60; ++k) {
            records.push_back({k * 20, "leaky", 10, uint64_t(5000 + 100 * k)});
            records.push_back({k * 20, "flat", 11, uint64_t(3952 + 4 * (k / 5) + 4 * (k % 2))});
            records.push_back({cache.at(k).seconds, "cache", 12, uint64_t(cache.at(k).kilobytes)});
        }
        write_log(records);
    }
};

TEST_F(LeakyAndFlat, JudgesEachNameAndExitsZeroWithoutLimits) {
    std::string out, err;
    EXPECT_EQ(run(out, err), exit_status::ok);
    EXPECT_NE(out.find("leaky\n  total    2026-12-12 10:00:00  19m40s  10.6 MB  10.6 MB  growing\n"
                       "           +17.6 MB/h, at least +17.6 MB/h\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("flat\n  total    2026-12-12 10:00:00  19m40s   3.9 MB   3.9 MB  steady\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("cache\n  total    2026-12-12 10:00:00  19m40s   7.8 MB   7.2 MB  levelling off\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nJudged on the working set.\n"), std::string::npos) << out;
    EXPECT_EQ(err, "");
}

struct limit_case {
    const char* title;
    const char* over;    // --fail-over in kilobytes, or null
    const char* growth;  // --fail-growth in kilobytes an hour, or null
    exit_status status;
    const char* said;
};

void PrintTo(const limit_case& c, std::ostream* out) {
    *out << c.title;
}

class ReportLimits : public LeakyAndFlat, public testing::WithParamInterface<limit_case> {};

TEST_P(ReportLimits, NameWhatCrossedThem) {
    if (GetParam().over)
        options.fail_over_kilobytes = std::strtoull(GetParam().over, nullptr, 10);
    if (GetParam().growth)
        options.fail_growth_kilobytes_per_hour = std::strtod(GetParam().growth, nullptr);
    std::string out, err;
    EXPECT_EQ(run(out, err), GetParam().status);
    EXPECT_EQ(err, GetParam().said);
}

// The leak grows by exactly 18,000 KB an hour, so its least rate is that.
const limit_case LIMIT_CASES[] = {
    {"GrowthBelowTheLimit", nullptr, "20480", exit_status::ok, ""},
    {"GrowthAtTheLimit", nullptr, "18000", exit_status::ok, ""},
    {"GrowthAboveTheLimit", nullptr, "10240", exit_status::limit_crossed,
     "kelda-log: leaky total: growing +17.6 MB/h, at least +17.6 MB/h, over --fail-growth +10.0 MB/h\n"
     "kelda-log: leaky pid 10: growing +17.6 MB/h, at least +17.6 MB/h, over --fail-growth +10.0 MB/h\n"},
    // The flat name's least rate is above this limit, but a few pages are
    // no leak.
    {"SteadyNameNeverCrossesAGrowthLimit", nullptr, "100", exit_status::limit_crossed,
     "kelda-log: leaky total: growing +17.6 MB/h, at least +17.6 MB/h, over --fail-growth +100 KB/h\n"
     "kelda-log: leaky pid 10: growing +17.6 MB/h, at least +17.6 MB/h, over --fail-growth +100 KB/h\n"},
    // The cache's least rate is above this limit, but it is no leak.
    {"LevellingOffNeverCrossesAGrowthLimit", nullptr, "4096", exit_status::limit_crossed,
     "kelda-log: leaky total: growing +17.6 MB/h, at least +17.6 MB/h, over --fail-growth +4.0 MB/h\n"
     "kelda-log: leaky pid 10: growing +17.6 MB/h, at least +17.6 MB/h, over --fail-growth +4.0 MB/h\n"},
    {"PeakOverTheLimit", "3072", nullptr, exit_status::limit_crossed,
     "kelda-log: leaky total: peak 10.6 MB is over --fail-over 3.0 MB\n"
     "kelda-log: leaky pid 10: peak 10.6 MB is over --fail-over 3.0 MB\n"
     "kelda-log: flat total: peak 3.9 MB is over --fail-over 3.0 MB\n"
     "kelda-log: flat pid 11: peak 3.9 MB is over --fail-over 3.0 MB\n"
     "kelda-log: cache total: peak 7.8 MB is over --fail-over 3.0 MB\n"
     "kelda-log: cache pid 12: peak 7.8 MB is over --fail-over 3.0 MB\n"},
    {"PeakAtTheLimit", "10900", nullptr, exit_status::ok, ""},
};

INSTANTIATE_TEST_SUITE_P(Report, ReportLimits, testing::ValuesIn(LIMIT_CASES),
                         [](const testing::TestParamInfo<limit_case>& info) { return info.param.title; });

// A leak of 18 MB an hour under noise of ±1.5 MB, for 20 minutes: faster
// than 15 MB an hour, but not certainly so; certainly faster than 5.
TEST_F(Report, FailsGrowthOnlyWhereEvenTheLeastRateIsOverTheLimit) {
    std::vector<record> records;
    for (const shaped_sample& s : shaped_samples({3000, leak(18000), 20, 0, noise_kind::uniform, 1500}, 20 * MINUTE, 1))
        records.push_back({s.seconds, "noisy", 13, uint64_t(s.kilobytes)});
    write_log(records);
    EXPECT_EQ(verdicts(), "noisy total growing\nnoisy 13 growing\n");
    options.tab_separated = false;
    std::string out, err;
    options.fail_growth_kilobytes_per_hour = 15 * 1024;
    EXPECT_EQ(run(out, err), exit_status::ok) << err;
    options.fail_growth_kilobytes_per_hour = 5 * 1024;
    EXPECT_EQ(run(out, err), exit_status::limit_crossed);
}

TEST_F(LeakyAndFlat, UnreadableLogIsStatusOne) {
    options.log_paths.push_back((folder / "missing.log").string());
    std::string out, err;
    EXPECT_EQ(run(out, err), exit_status::failure);
    EXPECT_NE(err.find("can't read " + (folder / "missing.log").string() + ": No such file or directory"),
              std::string::npos)
        << err;
}

// A job that runs a minute and a half every two minutes with a new pid, and
// leaks 10 MB a minute while it runs: too short a run for a verdict of its
// own, and its total falls at every exit, but its runs taken together grow.
TEST_F(Report, FindsALeakThatRestartsTooOftenForAnyRunToShowIt) {
    std::vector<record> records;
    for (uint32_t job = 0; job < 15; ++job)
        for (long long k = 0; k < 5; ++k)
            records.push_back(
                {job * 2 * MINUTE + k * 20, "job", 100 + job, uint64_t(50 * 1024 + k * 20 * 10 * 1024 / 60)});
    write_log(records);
    const std::string said = verdicts();
    EXPECT_NE(said.find("job each growing\n"), std::string::npos) << said;
    EXPECT_NE(said.find("job 100 too little data\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("job total growing\n"), std::string::npos) << said;
    options.tab_separated = false;
    options.fail_growth_kilobytes_per_hour = 100 * 1024;
    std::string out, err;
    EXPECT_EQ(run(out, err), exit_status::limit_crossed);
    EXPECT_EQ(err.rfind("kelda-log: job each: growing +600.0 MB/h, at least ", 0), 0u) << err;
}

struct generated_case {
    const char* title;
    memory_recipe recipe;
    long long seconds;
    // "name label verdict" of the rows asked about.
    std::vector<const char*> verdicts;
};

void PrintTo(const generated_case& c, std::ostream* out) {
    *out << c.title;
}

class GeneratedLogs : public Report, public testing::WithParamInterface<generated_case> {};

// Logs of shapes too slow to record in a test, each run of the recipe a
// process of its own, read back from the file as a user's would be.
TEST_P(GeneratedLogs, AreJudgedAsTheyWereMade) {
    const generated_case& c = GetParam();
    std::vector<record> records;
    uint32_t pid = 1000;
    for (const shaped_sample& s : shaped_samples(c.recipe, c.seconds, 1)) {
        pid += s.starts_segment && s.seconds > 0 ? 1 : 0;
        records.push_back({s.seconds, "made", pid, uint64_t(s.kilobytes)});
    }
    write_log(records);
    const std::string said = verdicts();
    for (const char* verdict : c.verdicts)
        EXPECT_NE(said.find(std::string(verdict) + "\n"), std::string::npos) << verdict << " in\n" << said;
}

const generated_case GENERATED_CASES[] = {
    {"LeakOf1MegabyteAnHourUnderNoiseFor3Hours",
     under_noise(200, leak(MEGABYTE), 20),
     3 * HOUR,
     {"made total growing"}},
    {"FlatUnderNoiseForADay", under_noise(200, flat_use(), 20), DAY, {"made total steady"}},
    {"DailySawtoothOf300MegabytesOverThreeDays",
     under_noise(200, sawtooth(300 * MEGABYTE, DAY, 6 * HOUR), 20),
     3 * DAY,
     {"made total sawtooth"}},
    {"LeakOf10MegabytesAMinuteRestartingEvery4Minutes",
     {50 * MEGABYTE, leak(10 * MEGABYTE * 60), 20, 4 * MINUTE},
     20 * MINUTE,
     {"made each growing", "made 1000 growing"}},
};

INSTANTIATE_TEST_SUITE_P(Report, GeneratedLogs, testing::ValuesIn(GENERATED_CASES),
                         [](const testing::TestParamInfo<generated_case>& info) { return info.param.title; });

}  // namespace
