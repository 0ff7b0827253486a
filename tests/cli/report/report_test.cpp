// kelda-log report: the summaries, the table and the fields, and the exit
// status on limits.
#include "cli/report/report.h"

#include "cli/report/report_table.h"
#include "cli/report/series_summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const long long BASE = 1797069600;  // 2026-12-12 10:00:00
const std::string NAME = "app";

series_sample sample(long long offset, uint64_t kilobytes, int run, bool starts) {
    return {0, NAME, 7, false, 1, BASE + offset, kilobytes, run, starts};
}

// Each segment's first minute is its warm-up: the fit sees the later
// samples only, and the level each segment starts at does not count.
TEST(SeriesSummary, LeavesEachSegmentsWarmUpOutOfTheFit) {
    std::vector<series_summary> summaries;
    for (int k = 0; k < 10; ++k)  // a fast start, then 1 KB a second
        summarize_sample(summaries, sample(k * 20, k < 3 ? 1000 * k : 2000 + 20 * k, 0, k == 0), 60);
    for (int k = 0; k < 10; ++k)
        summarize_sample(summaries, sample(1000 + k * 20, k < 3 ? 500 * k : 900 + 20 * k, 1, k == 0), 60);
    ASSERT_EQ(summaries.size(), 1u);
    const series_summary& summary = summaries[0];
    EXPECT_EQ(summary.runs, 2);
    EXPECT_EQ(summary.first_seconds, BASE);
    EXPECT_EQ(summary.last_seconds, BASE + 1180);
    EXPECT_EQ(summary.first_kilobytes, 0u);
    EXPECT_EQ(summary.last_kilobytes, 1080u);
    EXPECT_EQ(summary.peak_kilobytes, 2180u);
    const growth_fit fit = summary_fit(summary);
    EXPECT_EQ(fit.samples, 14);
    EXPECT_NEAR(fit.kilobytes_per_hour, 3600, 1e-6);
    EXPECT_NEAR(fit.r_squared, 1, 1e-9);
}

TEST(ReportTable, LinesUpItsColumnsAndKeepsTheNamesForScripts) {
    series_summary total;
    total.name = "My Tool";
    total.total = true;
    total.runs = 2;
    total.first_seconds = BASE;
    total.last_seconds = BASE + 3600;
    total.first_kilobytes = 2048;
    total.last_kilobytes = 63488;
    total.peak_kilobytes = 65536;
    series_summary process = total;
    process.name = "My Tool";
    process.total = false;
    process.pid = 4242;
    process.runs = 1;
    process.last_seconds = BASE + 20;
    process.last_kilobytes = 900;
    process.peak_kilobytes = 2048;
    const double not_a_number = std::numeric_limits<double>::quiet_NaN();
    const std::vector<report_row> rows = {
        {&total, {180, 3600, 30000, 61440, 0.9987}, growth_verdict::growing},
        {&process, {0, 0, 0, 0, not_a_number}, growth_verdict::too_little_data},
    };
    EXPECT_EQ(report_table(rows),
              "name     pid    runs  first seen           last seen             first     last     peak      growth   "
              "  r²  fitted  verdict\n"
              "My Tool  total     2  2026-12-12 10:00:00  2026-12-12 11:00:00  2.0 MB  62.0 MB  64.0 MB  +60.0 MB/h  "
              "0.999     180  growing\n"
              "My Tool  4242      1  2026-12-12 10:00:00  2026-12-12 10:00:20  2.0 MB   900 KB   2.0 MB           -  "
              "    -       0  too little data\n");
    EXPECT_EQ(report_tab_separated(rows),
              "name\tpid\truns\tfirst_seen\tlast_seen\tfirst_kb\tlast_kb\tpeak_kb\tgrowth_kb_per_hour\tr_squared\t"
              "fitted_samples\tverdict\n"
              "My Tool\ttotal\t2\t2026-12-12 10:00:00\t2026-12-12 11:00:00\t2048\t63488\t65536\t61440.0\t0.9987\t180\t"
              "growing\n"
              "My Tool\t4242\t1\t2026-12-12 10:00:00\t2026-12-12 10:00:20\t2048\t900\t2048\t\t\t0\ttoo little data\n");
}

TEST(ReportTable, ShowsWhatANameWouldHideAndKeepsItsBytesForScripts) {
    series_summary total;
    total.name = "evil\xE2\x80\xAEtxt.exe\x1B[2J";
    total.total = true;
    const std::vector<report_row> rows = {{&total, {0, 0, 0, 0, 0}, growth_verdict::too_little_data}};
    EXPECT_NE(report_table(rows).find("evil<U+202E>txt.exe<U+001B>[2J  total"), std::string::npos)
        << report_table(rows);
    EXPECT_NE(report_tab_separated(rows).find("\nevil\xE2\x80\xAEtxt.exe\x1B[2J\ttotal\t"), std::string::npos);
}

// A log of a growing and a steady name, the exit status for each limit.
class Report : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelda-log-report-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::ofstream log(folder / "kelda.log", std::ios::binary);
        log << "KELDA 1.0  log File\r\ntime\tprocess name\tprocess id\tmemory size (KB)\r\n";
        char line[128];
        for (int k = 0; k < 60; ++k) {
            // 10:00:00 on, every 20 seconds: "leaky" gains 100 KB a tick.
            std::snprintf(line, sizeof line,
                          "2026-12-12 10:%02d:%02d\tleaky\t10\t%d\r\n2026-12-12 10:%02d:%02d\tflat\t11\t"
                          "4000\r\n",
                          k / 3, k % 3 * 20, 5000 + 100 * k, k / 3, k % 3 * 20);
            log << line;
        }
        options.log_paths = {(folder / "kelda.log").string()};
        options.warm_up_seconds = 0;
    }
    void TearDown() override { fs::remove_all(folder); }

    exit_status run(std::string& out, std::string& err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const exit_status status = run_report(options);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    fs::path folder;
    report_options options;
};

TEST_F(Report, JudgesEachNameAndExitsZeroWithoutLimits) {
    std::string out, err;
    EXPECT_EQ(run(out, err), exit_status::ok);
    EXPECT_NE(out.find("leaky  total     1"), std::string::npos) << out;
    EXPECT_NE(out.find("+17.6 MB/h  1.000      60  growing\n"), std::string::npos) << out;
    EXPECT_NE(out.find("+0 KB/h      -      60  steady\n"), std::string::npos) << out;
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

class ReportLimits : public Report, public testing::WithParamInterface<limit_case> {};

TEST_P(ReportLimits, NameWhatCrossedThem) {
    if (GetParam().over)
        options.fail_over_kilobytes = std::strtoull(GetParam().over, nullptr, 10);
    if (GetParam().growth)
        options.fail_growth_kilobytes_per_hour = std::strtod(GetParam().growth, nullptr);
    std::string out, err;
    EXPECT_EQ(run(out, err), GetParam().status);
    EXPECT_EQ(err, GetParam().said);
}

const limit_case LIMIT_CASES[] = {
    {"GrowthBelowTheLimit", nullptr, "20480", exit_status::ok, ""},
    {"GrowthAboveTheLimit", nullptr, "10240", exit_status::limit_crossed,
     "kelda-log: leaky: growth +17.6 MB/h (r² 1.000) is over --fail-growth 10.0 MB/h\n"},
    {"SteadyNameNeverCrossesAGrowthLimit", nullptr, "0", exit_status::limit_crossed,
     "kelda-log: leaky: growth +17.6 MB/h (r² 1.000) is over --fail-growth 0 KB/h\n"},
    {"PeakOverTheLimit", "3072", nullptr, exit_status::limit_crossed,
     "kelda-log: leaky: peak 10.6 MB is over --fail-over 3.0 MB\nkelda-log: flat: peak 3.9 MB is over --fail-over "
     "3.0 MB\n"},
    {"PeakAtTheLimit", "10900", nullptr, exit_status::ok, ""},
};

INSTANTIATE_TEST_SUITE_P(Report, ReportLimits, testing::ValuesIn(LIMIT_CASES),
                         [](const testing::TestParamInfo<limit_case>& info) { return info.param.title; });

TEST_F(Report, UnreadableLogIsStatusOne) {
    options.log_paths.push_back((folder / "missing.log").string());
    std::string out, err;
    EXPECT_EQ(run(out, err), exit_status::failure);
    EXPECT_NE(err.find("can't read " + (folder / "missing.log").string() + ": No such file or directory"),
              std::string::npos)
        << err;
}

}  // namespace
