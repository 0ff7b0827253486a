// kelda-log record against the fake system: the window program's log bytes,
// the ticks and waits, the failure report and the metrics file.
#include "cli/record/record.h"

#include "platform/fake/fake_system.h"
#include "proclog/log_file.h"
#include "tests/support/log_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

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
        scratch.emplace("record");
        folder = scratch->path();
        options.process_names = {"calc.exe"};
        options.tick_count = 3;
        options.log_path = (folder / "out.log").string();
    }

    void TearDown() override {
        scratch.reset();
        fake_reset();
    }

    // What the window program's log step writes for `ticks` ticks, in a
    // folder of its own as the window program would.
    std::string window_program_log(int ticks, log_format format) {
        fs::create_directory(folder / "window");
        const inside_folder inside(folder / "window");
        log_file log{LOG_FILE_NAME};
        std::vector<process_record> records;
        for (int k = 0; k < ticks; ++k)
            EXPECT_EQ(write_log(log, "calc.exe", format, records), log_write_result::written);
        return file_bytes(LOG_FILE_NAME);
    }

    // The text with each FOLDER/a/b in it the path of a/b in the test's
    // folder, as this system writes it.
    std::string in_folder(const std::string& text) const {
        static const std::regex IN_FOLDER("FOLDER/([^ \n]*)");
        std::string result;
        auto from = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), IN_FOLDER), end; it != end; ++it) {
            result.append(from, text.cbegin() + it->position());
            result += (folder / it->str(1)).make_preferred().string();
            from = text.cbegin() + it->position() + it->length();
        }
        return result.append(from, text.cend());
    }

    // The metrics file as the first tick left it, read during the second
    // tick's scan: the recorder takes it away when it ends.
    void read_metrics_at_second_tick(std::string& seen) {
        fake_run_during_next_scan([this, &seen] {
            fake_run_during_next_scan([this, &seen] { seen = file_bytes(options.prometheus_path); });
        });
    }

    std::optional<scratch_folder> scratch;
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

// Comma-separated values: one header a file, whichever run made it, even
// when the file was there but empty; the local time with its offset; names
// with a comma or a quote quoted; private memory in the last field.
TEST_F(Record, CommaSeparatedValuesHaveOneHeaderAFileAndPrivateMemory) {
    fake_set_processes({{300, "calc.exe", 2 * ONE_MB, FAIL_NOTHING, ONE_MB},
                        {41, "Calc, \"the\" EXE", 3 * ONE_MB, FAIL_NOTHING, ONE_MB / 2}});
    options.format = log_format::comma_separated;
    options.process_names = {"calc.exe", "calc,\"the\"exe"};
    options.tick_count = 2;
    std::ofstream(options.log_path).close();
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_EQ(run_record(options), exit_status::ok);
    static const std::regex ISO_TIME(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{2}:\d{2},)");
    const std::string tick = "<time>,calc.exe,300,2048,1024\r\n<time>,\"Calc, \"\"the\"\" EXE\",41,3072,512\r\n";
    EXPECT_EQ(std::regex_replace(file_bytes(options.log_path), ISO_TIME, "<time>,"),
              "time,name,pid,working_set_kb,private_kb\r\n" + tick + tick + tick + tick);
}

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
    const std::string last_line = in_folder(GetParam().said_last);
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

TEST_F(Record, MetricsFileHoldsTheLoadAndEveryMatchLabelledWithItsRecorder) {
    fake_set_processes({{300, "calc.exe", 2 * ONE_MB, FAIL_NOTHING, ONE_MB},
                        {12, "notepad.exe", ONE_MB, FAIL_NOTHING, ONE_MB},
                        {41, "Calc.EXE", 3 * ONE_MB, FAIL_NOTHING, ONE_MB / 2}});
    options.prometheus_path = (folder / "kelda-web.prom").string();
    options.tick_count = 2;
    std::string metrics;
    read_metrics_at_second_tick(metrics);
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_EQ(metrics,
              "# HELP kelda_memory_load_percent Physical memory in use, in percent of the total.\n"
              "# TYPE kelda_memory_load_percent gauge\n"
              "kelda_memory_load_percent{recorder=\"kelda-web\"} 37\n"
              "# HELP kelda_processes Processes running with each recorded name.\n"
              "# TYPE kelda_processes gauge\n"
              "kelda_processes{name=\"calc.exe\",recorder=\"kelda-web\"} 2\n"
              "# HELP kelda_name_working_set_bytes Working set (resident memory) of all the processes of each "
              "recorded name together.\n"
              "# TYPE kelda_name_working_set_bytes gauge\n"
              "kelda_name_working_set_bytes{name=\"calc.exe\",recorder=\"kelda-web\"} 5242880\n"
              "# HELP kelda_name_private_bytes Private memory (anonymous and swapped; on Windows private bytes) of all "
              "the processes of each recorded name together.\n"
              "# TYPE kelda_name_private_bytes gauge\n"
              "kelda_name_private_bytes{name=\"calc.exe\",recorder=\"kelda-web\"} 1572864\n"
              "# HELP kelda_process_working_set_bytes Working set (resident memory) of each process with the "
              "recorded name.\n"
              "# TYPE kelda_process_working_set_bytes gauge\n"
              "kelda_process_working_set_bytes{name=\"calc.exe\",pid=\"300\",recorder=\"kelda-web\"} 2097152\n"
              "kelda_process_working_set_bytes{name=\"Calc.EXE\",pid=\"41\",recorder=\"kelda-web\"} 3145728\n"
              "# HELP kelda_process_private_bytes Private memory (anonymous and swapped; on Windows private bytes) of "
              "each process with the recorded name.\n"
              "# TYPE kelda_process_private_bytes gauge\n"
              "kelda_process_private_bytes{name=\"calc.exe\",pid=\"300\",recorder=\"kelda-web\"} 1048576\n"
              "kelda_process_private_bytes{name=\"Calc.EXE\",pid=\"41\",recorder=\"kelda-web\"} 524288\n");
}

struct clean_end_case {
    const char* title;
    long tick_count;
    // The wait at which a stop request comes; 0 for none.
    int stopped_at_wait;
    const char* recorder_label;
    const char* labelled;
};

void PrintTo(const clean_end_case& c, std::ostream* out) {
    *out << c.title;
}

class MetricsAtACleanEnd : public Record, public testing::WithParamInterface<clean_end_case> {};

// Figures left behind would claim that processes run which may have ended:
// the file goes with the recorder, and nothing else is left in its folder.
TEST_P(MetricsAtACleanEnd, GoWithTheRecorder) {
    fs::create_directory(folder / "metrics");
    options.prometheus_path = (folder / "metrics" / "kelda.prom").string();
    options.tick_count = GetParam().tick_count;
    options.recorder_label = GetParam().recorder_label;
    fake_request_stop_at_wait(GetParam().stopped_at_wait);
    std::string metrics;
    read_metrics_at_second_tick(metrics);
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_NE(metrics.find("kelda_memory_load_percent{recorder=\"" + std::string(GetParam().labelled) + "\"} 37\n"),
              std::string::npos)
        << metrics;
    EXPECT_TRUE(fs::is_empty(folder / "metrics"));
}

const clean_end_case CLEAN_END_CASES[] = {
    {"CountReached", 3, 0, "", "kelda"},
    {"StopRequested", 0, 2, "", "kelda"},
    {"CountReachedWithALabelGiven", 2, 0, "web \"1\"", "web \\\"1\\\""},
};

INSTANTIATE_TEST_SUITE_P(Record, MetricsAtACleanEnd, testing::ValuesIn(CLEAN_END_CASES),
                         [](const testing::TestParamInfo<clean_end_case>& info) { return info.param.title; });

// Metrics only: no log file anywhere, one scan a tick all the same, and a
// name that runs nowhere counted as none.
TEST_F(Record, MetricsWithoutALogScanOnceATickAndWriteNoLog) {
    options.log_path.clear();
    options.process_names = {"calc.exe", "absent.exe"};
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 2;
    std::string metrics;
    std::vector<fs::path> left;
    fake_run_during_next_scan([&] {
        fake_run_during_next_scan([&] {
            metrics = file_bytes(options.prometheus_path);
            left.assign(fs::directory_iterator(folder), fs::directory_iterator{});
        });
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::ok);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(fake_calls().begin(), fake_calls().end(), "EnumProcesses"), 2);
    EXPECT_EQ(left, std::vector<fs::path>{folder / "kelda.prom"});
    EXPECT_NE(metrics.find("kelda_processes{name=\"calc.exe\",recorder=\"kelda\"} 2\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("kelda_processes{name=\"absent.exe\",recorder=\"kelda\"} 0\n"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("kelda_name_working_set_bytes{name=\"absent.exe\",recorder=\"kelda\"} 0\n"),
              std::string::npos)
        << metrics;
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
                        in_folder(GetParam().problem) + "\n");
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
    EXPECT_EQ(left, (std::vector<std::string>{"out.log"}));
}

// Names with blanks, quotes and digits, longer than the table's column, in
// both formats: the metrics take them whole from the scan, escaped.
class RecordMetricNames : public Record, public testing::WithParamInterface<log_format> {};

TEST_P(RecordMetricNames, AreTakenWholeAndEscaped) {
    fake_set_processes({{9, "my \"quoted\" tool\\  42  with a long name", 8192, FAIL_NOTHING}});
    options.process_names = {"my\"quoted\"tool\\42withalongname"};
    options.format = GetParam();
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 2;
    std::string metrics;
    read_metrics_at_second_tick(metrics);
    EXPECT_EQ(run_record(options), exit_status::ok);
    EXPECT_NE(
        metrics.find("{name=\"my \\\"quoted\\\" tool\\\\  42  with a long name\",pid=\"9\",recorder=\"kelda\"} 8192\n"),
        std::string::npos)
        << metrics;
}

INSTANTIATE_TEST_SUITE_P(Record, RecordMetricNames, testing::Values(log_format::table, log_format::tab_separated),
                         format_title);

TEST_F(Record, MetricsKeepTheProcessesWhenTheLogCannotBeWritten) {
    options.log_path = (folder / "missing" / "out.log").string();
    options.prometheus_path = (folder / "kelda.prom").string();
    options.tick_count = 2;
    std::string metrics;
    read_metrics_at_second_tick(metrics);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_record(options), exit_status::failure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(LOG_ERROR_TEXT) + "\n" + LOG_ERROR_TEXT +
                                                          "\nkelda-log: nothing was recorded: no tick could write to " +
                                                          options.log_path + "\n");
    EXPECT_NE(metrics.find("{name=\"calc.exe\",pid=\"300\",recorder=\"kelda\"} 2097152\n"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("{name=\"Calc.EXE\",pid=\"41\",recorder=\"kelda\"} 3145728\n"), std::string::npos)
        << metrics;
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
