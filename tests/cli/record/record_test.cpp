// kelda-log record against the fake system: the window program's log bytes,
// the ticks and waits, the failure report and the metrics file.
#include "cli/record/record.h"

#include "platform/fake/fake_system.h"
#include "proclog/log_file.h"
#include "tests/proclog/log_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test in a scratch folder of its own, with a process table of three,
// two of them named calc.exe.
class Record : public testing::Test {
protected:
    void SetUp() override {
        fake_reset();
        set_calc_process_table();
        fake_set_loads({37});
        char pattern[] = "/tmp/kelda-log-record-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        options.process_names = {"calc.exe"};
        options.tick_count = 3;
        options.log_path = (folder / "out.log").string();
    }

    void TearDown() override {
        fs::remove_all(folder);
        fake_reset();
    }

    // What the window program's log step writes for `ticks` ticks, in a
    // folder of its own as the window program would.
    std::string window_program_log(int ticks, log_format format) {
        char here[PATH_MAX];
        EXPECT_NE(getcwd(here, sizeof here), nullptr);
        fs::create_directory(folder / "window");
        EXPECT_EQ(chdir((folder / "window").c_str()), 0);
        log_file log{LOG_FILE_NAME};
        std::vector<process_record> records;
        for (int k = 0; k < ticks; ++k)
            EXPECT_EQ(write_log(log, "calc.exe", format, records), log_write_result::written);
        std::string bytes = file_bytes(LOG_FILE_NAME);
        EXPECT_EQ(chdir(here), 0);
        return bytes;
    }

    fs::path folder;
    record_options options;
};

class RecordFormats : public Record, public testing::WithParamInterface<log_format> {};

TEST_P(RecordFormats, WritesTheWindowProgramsBytesForTheSameTable) {
    options.format = GetParam();
    EXPECT_EQ(run_record(options), exit_status::ok);
    const std::string recorded = file_bytes(options.log_path);
    EXPECT_EQ(without_times(recorded), without_times(window_program_log(3, GetParam())));
    EXPECT_NE(recorded.find("calc.exe"), std::string::npos);
}

std::string format_title(const testing::TestParamInfo<log_format>& info) {
    return info.param == log_format::tab_separated ? "Tab" : "Table";
}

INSTANTIATE_TEST_SUITE_P(Record, RecordFormats, testing::Values(log_format::table, log_format::tab_separated),
                         format_title);

TEST_F(Record, HoldsStopRequestsAndWaitsTheIntervalBetweenTicksOnly) {
    options.interval_seconds = 7;
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_TRUE(fake_stop_requests_held());
    ASSERT_EQ(fake_waits().size(), 2u);  // none after the last tick
    // The fake's waits take no time, so only the first is the whole interval.
    EXPECT_LE(fake_waits()[0], 7.0);
    EXPECT_GT(fake_waits()[0], 6.0);
}

TEST_F(Record, StopRequestEndsAfterTheTickInProgress) {
    options.tick_count = 0;  // until stopped
    fake_request_stop_at_wait(2);
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_EQ(fake_waits().size(), 2u);
    EXPECT_EQ(without_times(file_bytes(options.log_path)), without_times(window_program_log(2, log_format::table)));
}

// Every tick tries the file again; when none got in, the end says so and the
// status is a failure.
TEST_F(Record, FailedWriteIsReportedOnceATickAndRecordingGoesOn) {
    options.log_path = (folder / "missing" / "out.log").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::failure);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, std::string(LOG_ERROR_TEXT) + "\n" + LOG_ERROR_TEXT + "\n" + LOG_ERROR_TEXT + "\n" +
                          "kelda-log: nothing was recorded: no tick could write to " + options.log_path + "\n");
    EXPECT_EQ(fake_waits().size(), 2u);
}

// A name that a spreadsheet would take for a formula in a tab-separated log
// is said once, before recording; the log keeps the name's bytes.
struct formula_case {
    const char* title;
    const char* typed;
    const char* process_name;
    log_format format;
    bool warned;
};

void PrintTo(const formula_case& row, std::ostream* out) {
    *out << row.title;
}

const formula_case FORMULA_CASES[] = {
    {"EqualsSign", "=HYPERLINK(x)", "=HYPERLINK(x)", log_format::tab_separated, true},
    {"EqualsSignAfterABlank", " =1+1", "=1+1", log_format::tab_separated, true},
    {"PlusSign", "+x", "+x", log_format::tab_separated, true},
    {"MinusSign", "-x", "-x", log_format::tab_separated, true},
    {"AtSign", "@x", "@x", log_format::tab_separated, true},
    {"SignInsideTheName", "a-b=c", "a-b=c", log_format::tab_separated, false},
    {"EqualsSignInTheTable", "=x", "=x", log_format::table, false},
};

class RecordFormulaNames : public Record, public testing::WithParamInterface<formula_case> {};

TEST_P(RecordFormulaNames, AreSaidOnceAndLoggedAsTheyAre) {
    const formula_case& row = GetParam();
    fake_set_processes({{7, row.process_name, 1024 * 1024, FAIL_NOTHING}});
    options.process_names = {row.typed};
    options.format = row.format;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::ok);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string warning = std::string("kelda-log: a spreadsheet that imports this tab-separated log may take the "
                                            "name \"") +
                                row.typed + "\" for a formula, as it starts with '" + row.process_name[0] +
                                "'; the log keeps the name as it is\n";
    EXPECT_EQ(said, row.warned ? warning : "");
    const std::string logged = file_bytes(options.log_path);
    const std::string field = row.format == log_format::tab_separated ? std::string("\t") + row.process_name + "\t"
                                                                      : std::string("  ") + row.process_name + " ";
    EXPECT_NE(logged.find(field), std::string::npos) << logged;
}

INSTANTIATE_TEST_SUITE_P(Names, RecordFormulaNames, testing::ValuesIn(FORMULA_CASES),
                         [](const testing::TestParamInfo<formula_case>& info) { return info.param.title; });

// How a recording ends, by what got into its files: a failure only when no
// tick could write one of them.
struct ending_case {
    const char* title;
    // Sets the run up in the test's folder.
    void (*arrange)(record_options& options, const fs::path& folder);
    exit_status status;
    // What the log holds past its header, or what standard error ends with.
    const char* log_lines;
    const char* said_last;
};

void PrintTo(const ending_case& c, std::ostream* out) {
    *out << c.title;
}

class RecordingEnd : public Record, public testing::WithParamInterface<ending_case> {};

TEST_P(RecordingEnd, FailsOnlyWhenNoTickGotIntoAFile) {
    GetParam().arrange(options, folder);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), GetParam().status);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string last_line = std::regex_replace(GetParam().said_last, std::regex("FOLDER"), folder.string());
    ASSERT_GE(said.size(), last_line.size()) << said;
    EXPECT_EQ(said.substr(said.size() - last_line.size()), last_line) << said;
    if (GetParam().log_lines != nullptr) {
        const std::string log = file_bytes(options.log_path);
        ASSERT_EQ(log.rfind(log_header(options.format), 0), 0u) << log;
        EXPECT_EQ(without_times(log.substr(std::strlen(log_header(options.format)))), GetParam().log_lines);
    }
}

const ending_case ENDING_CASES[] = {
    // Ctrl+C after two ticks that the file never took.
    {"StoppedWithNothingWritten",
     [](record_options& options, const fs::path& folder) {
         options.log_path = (folder / "missing" / "out.log").string();
         options.tick_count = 0;
         fake_request_stop_at_wait(2);
     },
     exit_status::failure, nullptr, "kelda-log: nothing was recorded: no tick could write to FOLDER/missing/out.log\n"},
    // The first tick's lines wait, and reach the file with the second's.
    {"FirstTickFailedLaterOnesWrote",
     [](record_options& options, const fs::path& folder) {
         options.log_path = (folder / "late" / "out.log").string();
         options.tick_count = 2;
         options.format = log_format::tab_separated;
         fake_run_during_next_scan([folder] { fs::create_directory(folder / "late"); });
     },
     exit_status::ok,
     "<time>\tcalc.exe\t300\t2048\r\n<time>\tCalc.EXE\t41\t3072\r\n"
     "<time>\tcalc.exe\t300\t2048\r\n<time>\tCalc.EXE\t41\t3072\r\n",
     "ERROR! Can't write to log file.\n"},
    // Nothing ran to record; the header says the run was there.
    {"NoProcessOfTheName", [](record_options& options, const fs::path&) { options.process_names = {"absent.exe"}; },
     exit_status::ok, "", "kelda-log: no process named \"absent.exe\" is running yet; recording goes on\n"},
    {"MetricsAloneNeverWritten",
     [](record_options& options, const fs::path& folder) {
         options.log_path.clear();
         options.prometheus_path = (folder / "kelda.prom").string();
         fs::create_directories(folder / "kelda.prom" / "in-the-way");
     },
     exit_status::failure, nullptr, "kelda-log: no metrics were kept: no tick could write to FOLDER/kelda.prom\n"},
};

INSTANTIATE_TEST_SUITE_P(Record, RecordingEnd, testing::ValuesIn(ENDING_CASES),
                         [](const testing::TestParamInfo<ending_case>& info) { return info.param.title; });

TEST_F(Record, MetricsFileHoldsTheLoadAndEveryMatch) {
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 1;
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_EQ(file_bytes(options.prometheus_path),
              "# HELP kelda_memory_load_percent Physical memory in use, in percent of the total.\n"
              "# TYPE kelda_memory_load_percent gauge\n"
              "kelda_memory_load_percent 37\n"
              "# HELP kelda_processes Processes running with each recorded name.\n"
              "# TYPE kelda_processes gauge\n"
              "kelda_processes{name=\"calc.exe\"} 2\n"
              "# HELP kelda_name_working_set_bytes Working set (resident memory) of all the processes of each "
              "recorded name together.\n"
              "# TYPE kelda_name_working_set_bytes gauge\n"
              "kelda_name_working_set_bytes{name=\"calc.exe\"} 5242880\n"
              "# HELP kelda_process_working_set_bytes Working set (resident memory) of each process with the "
              "recorded name.\n"
              "# TYPE kelda_process_working_set_bytes gauge\n"
              "kelda_process_working_set_bytes{name=\"calc.exe\",pid=\"300\"} 2097152\n"
              "kelda_process_working_set_bytes{name=\"Calc.EXE\",pid=\"41\"} 3145728\n");
    EXPECT_FALSE(fs::exists(options.prometheus_path + ".tmp"));
}

// Metrics only: no log file anywhere, one scan a tick all the same, and a
// name that runs nowhere counted as none.
TEST_F(Record, MetricsWithoutALogScanOnceATickAndWriteNoLog) {
    options.log_path.clear();
    options.process_names = {"calc.exe", "absent.exe"};
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::ok);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(fake_calls().begin(), fake_calls().end(), "EnumProcesses"), 2);
    const std::vector<fs::path> left(fs::directory_iterator(folder), fs::directory_iterator{});
    EXPECT_EQ(left, std::vector<fs::path>{folder / "kelda.prom"});
    const std::string metrics = file_bytes(options.prometheus_path);
    EXPECT_NE(metrics.find("kelda_processes{name=\"calc.exe\"} 2\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("kelda_processes{name=\"absent.exe\"} 0\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("kelda_name_working_set_bytes{name=\"absent.exe\"} 0\n"), std::string::npos) << metrics;
}

// Several names in one file, in the order of the process list, each
// process once however many of the names it matches.
TEST_F(Record, SeveralNamesShareTheFileInProcessListOrder) {
    options.process_names = {"notepad.exe", "CALC.exe", "calc.exe"};
    options.tick_count = 1;
    EXPECT_EQ(run_record(options), exit_status::ok);
    const std::string log = file_bytes(options.log_path);
    const size_t calc = log.find("  calc.exe  ");
    const size_t notepad = log.find("  notepad.exe  ");
    const size_t big_calc = log.find("  Calc.EXE  ");
    ASSERT_NE(notepad, std::string::npos) << log;
    EXPECT_LT(calc, notepad);
    EXPECT_LT(notepad, big_calc);
    EXPECT_EQ(log.find("  calc.exe  ", calc + 1), std::string::npos) << log;
    EXPECT_EQ(std::count(fake_calls().begin(), fake_calls().end(), "EnumProcesses"), 1);
}

TEST_F(Record, NameThatMatchesNothingIsToldOnce) {
    options.process_names = {"calc.exe", "absent.exe", "late.exe"};
    options.tick_count = 3;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelda-log: no process named \"absent.exe\" is running yet; recording goes on\n"
              "kelda-log: no process named \"late.exe\" is running yet; recording goes on\n");
}

struct folder_case {
    const char* title;
    const char* metrics_path;  // within the test's folder
    const char* problem;
};

void PrintTo(const folder_case& c, std::ostream* out) {
    *out << c.title;
}

class MetricsFolder : public Record, public testing::WithParamInterface<folder_case> {};

// Refused before the first tick: status 1, one line that says why, and
// nothing recorded.
TEST_P(MetricsFolder, ThatCannotTakeTheFileIsRefusedAtStart) {
    std::ofstream(folder / "plain-file") << "x";
    options.prometheus_path = (folder / GetParam().metrics_path).string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::failure);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "kelda-log: can't write metrics to " + options.prometheus_path + ": " +
                        std::regex_replace(GetParam().problem, std::regex("FOLDER"), folder.string()) + "\n");
    EXPECT_FALSE(fs::exists(options.log_path));
    EXPECT_TRUE(fake_calls().empty());
}

const folder_case FOLDER_CASES[] = {
    {"MissingFolder", "missing/kelda.prom", "the folder FOLDER/missing does not exist"},
    {"FileForAFolder", "plain-file/kelda.prom", "FOLDER/plain-file is not a folder"},
};

INSTANTIATE_TEST_SUITE_P(Record, MetricsFolder, testing::ValuesIn(FOLDER_CASES),
                         [](const testing::TestParamInfo<folder_case>& info) { return info.param.title; });

TEST_F(Record, MetricsFolderCheckLeavesNothingBehind) {
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 1;
    EXPECT_EQ(run_record(options), exit_status::ok);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kelda.prom", "out.log"}));
}

// Names with blanks, quotes and digits, longer than the table's column, in
// both formats: the metrics take them whole from the scan, escaped.
class RecordMetricNames : public Record, public testing::WithParamInterface<log_format> {};

TEST_P(RecordMetricNames, AreTakenWholeAndEscaped) {
    fake_set_processes({{9, "my \"quoted\" tool\\  42  with a long name", 8192, FAIL_NOTHING}});
    options.process_names = {"my\"quoted\"tool\\42withalongname"};
    options.format = GetParam();
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 1;
    EXPECT_EQ(run_record(options), exit_status::ok);
    const std::string metrics = file_bytes(options.prometheus_path);
    EXPECT_NE(metrics.find("{name=\"my \\\"quoted\\\" tool\\\\  42  with a long name\",pid=\"9\"} 8192\n"),
              std::string::npos)
        << metrics;
}

INSTANTIATE_TEST_SUITE_P(Record, RecordMetricNames, testing::Values(log_format::table, log_format::tab_separated),
                         format_title);

TEST_F(Record, MetricsKeepTheProcessesWhenTheLogCannotBeWritten) {
    options.log_path = (folder / "missing" / "out.log").string();
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::failure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(LOG_ERROR_TEXT) +
                                                          "\nkelda-log: nothing was recorded: no tick could write to " +
                                                          options.log_path + "\n");
    const std::string metrics = file_bytes(options.prometheus_path);
    EXPECT_NE(metrics.find("{name=\"calc.exe\",pid=\"300\"} 2097152\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("{name=\"Calc.EXE\",pid=\"41\"} 3145728\n"), std::string::npos) << metrics;
}

TEST_F(Record, UnwritableMetricsFileIsReportedAndTheLogGoesOn) {
    // A folder in the file's place: its own folder takes files, so the
    // start is not refused, but no tick can put the file there.
    options.prometheus_path = (folder / "kelda.prom").string();
    fs::create_directories(folder / "kelda.prom" / "in-the-way");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::failure);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("no metrics were kept: no tick could write to " + options.prometheus_path), std::string::npos)
        << report;
    const std::string failure = "kelda-log: can't write " + options.prometheus_path + ": ";
    size_t count = 0;
    for (size_t at = report.find(failure); at != std::string::npos; at = report.find(failure, at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << report;
    EXPECT_EQ(without_times(file_bytes(options.log_path)), without_times(window_program_log(3, log_format::table)));
}

}  // namespace
