#include "proclog/log_file.h"

#include "app/app.h"
#include "platform/fake/fake_system.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char TABLE_HEADER_BYTES[] =
    "KELDA 1.0  - Log File\r\n"
    "time                 process name              process id  memory size (kb)\r\n"
    "-------------------  ------------------------  ----------  ----------------\r\n";
const char TAB_HEADER_BYTES[] =
    "KELDA 1.0  log File\r\n"
    "time\tprocess name\tprocess id\tmemory size (KB)\r\n";
// The lines of the process table below, with their time stamps as "<time>".
const char TABLE_LINES[] =
    "<time>  calc.exe                  300         2048\r\n"
    "<time>  Calc.EXE                  41          3072\r\n";
const char TAB_LINES[] =
    "<time>\tcalc.exe\t300\t2048\r\n"
    "<time>\tCalc.EXE\t41\t3072\r\n";

const SIZE_T ONE_MB = 1024 * 1024;

// Each test runs in a fresh folder of its own with the three logging widgets
// of the monitor window, logging on and "calc.exe" typed.
class LogFile : public testing::Test {
protected:
    void SetUp() override {
        fake_reset();
        fake_set_processes({{300, "calc.exe", 2 * ONE_MB, FAIL_NOTHING},
                            {12, "notepad.exe", ONE_MB, FAIL_NOTHING},
                            {41, "Calc.EXE", 3 * ONE_MB, FAIL_NOTHING}});
        log_header_pending = true;
        log_switch = new Fl_Check_Button(0, 0, 100, 20, "Logging");
        tab_switch = new Fl_Check_Button(0, 20, 100, 20, "Tabs");
        process_name_input = new Fl_Input(0, 40, 100, 20, "Process");
        log_switch->value(1);
        process_name_input->value("calc.exe");

        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous_folder = here;
        char pattern[] = "/tmp/kelda-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }

    void TearDown() override {
        EXPECT_EQ(chdir(previous_folder.c_str()), 0);
        std::filesystem::remove_all(folder);
        delete log_switch;
        delete tab_switch;
        delete process_name_input;
        log_switch = tab_switch = nullptr;
        process_name_input = nullptr;
        fake_reset();  // the fake keeps its handles until then
    }

    static bool log_exists() { return std::filesystem::exists(std::filesystem::symlink_status("kelda.log")); }

    // The file's bytes with every time stamp as "<time>"; each must be one.
    static std::string log_contents() {
        std::ifstream file("kelda.log", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        static const std::regex TIMESTAMP(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
        return std::regex_replace(bytes, TIMESTAMP, "<time>");
    }

    static void expect_error_boxes(size_t count) {
        ASSERT_EQ(fake_message_boxes().size(), count);
        for (const fake_message_box& box : fake_message_boxes()) {
            EXPECT_EQ(box.caption, "Orvane");
            EXPECT_EQ(box.text, "ERROR! Can't write to log file.");
            EXPECT_EQ(box.type, MB_ICONERROR);
        }
    }

    std::string previous_folder;
    std::string folder;
};

TEST_F(LogFile, FirstWriteCreatesTheFileWithTableHeaderAndLines) {
    write_log();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES);
    EXPECT_FALSE(log_header_pending);
    expect_error_boxes(0);
}

TEST_F(LogFile, TabSwitchWritesTabHeaderAndTabLines) {
    tab_switch->value(1);
    write_log();
    EXPECT_EQ(log_contents(), std::string(TAB_HEADER_BYTES) + TAB_LINES);
}

TEST_F(LogFile, LaterTicksAddTheirLinesWithoutHeader) {
    write_log();
    write_log();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES + TABLE_LINES);
}

TEST_F(LogFile, SecondRunAppendsItsOwnHeader) {
    write_log();
    log_header_pending = true;  // as at the start of the next run
    tab_switch->value(1);
    write_log();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES + TAB_HEADER_BYTES + TAB_LINES);
}

TEST_F(LogFile, FormatChangedWhileOffTakesEffectWithoutNewHeader) {
    write_log();
    log_switch->value(0);
    write_log();
    tab_switch->value(1);
    log_switch->value(1);
    write_log();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES + TAB_LINES);
}

TEST_F(LogFile, TickWithoutMatchWritesOnlyAPendingHeader) {
    process_name_input->value("absent.exe");
    write_log();
    EXPECT_EQ(log_contents(), TABLE_HEADER_BYTES);
    write_log();
    EXPECT_EQ(log_contents(), TABLE_HEADER_BYTES);
    expect_error_boxes(0);
}

TEST_F(LogFile, EmptyNameGivesHeaderAndNoLines) {
    process_name_input->value("");
    write_log();
    EXPECT_EQ(log_contents(), TABLE_HEADER_BYTES);
}

TEST_F(LogFile, FailedOpensShowTheBoxAndTheHeaderWaits) {
    // A folder in the file's place refuses the open even to root.
    ASSERT_EQ(mkdir("kelda.log", 0755), 0);
    write_log();
    write_log();
    expect_error_boxes(2);
    EXPECT_TRUE(log_header_pending);
    EXPECT_TRUE(fake_calls().empty()) << "no scan in a tick whose open failed";

    ASSERT_EQ(rmdir("kelda.log"), 0);
    write_log();
    expect_error_boxes(2);
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES);
}

TEST_F(LogFile, FullFileSystemShowsTheBoxAndTheHeaderComesFirstLater) {
    ASSERT_EQ(symlink("/dev/full", "kelda.log"), 0);
    write_log();
    expect_error_boxes(1);
    EXPECT_TRUE(log_header_pending);
    write_log();
    expect_error_boxes(2);

    ASSERT_EQ(unlink("kelda.log"), 0);
    write_log();
    expect_error_boxes(2);
    EXPECT_FALSE(log_header_pending);
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES);
}

TEST_F(LogFile, LinesLostToAFullFileSystemAreReportedAndTheHeaderIsNotRepeated) {
    write_log();
    ASSERT_EQ(rename("kelda.log", "first.log"), 0);
    ASSERT_EQ(symlink("/dev/full", "kelda.log"), 0);
    write_log();
    expect_error_boxes(1);
    EXPECT_FALSE(log_header_pending);

    ASSERT_EQ(unlink("kelda.log"), 0);
    write_log();
    expect_error_boxes(1);
    EXPECT_EQ(log_contents(), TABLE_LINES);
}

TEST_F(LogFile, DeletedFileIsCreatedAgainWithoutHeader) {
    write_log();
    ASSERT_EQ(unlink("kelda.log"), 0);
    write_log();
    EXPECT_EQ(log_contents(), TABLE_LINES);
}

TEST_F(LogFile, ManyLinesInOneTickAllReachTheFile) {
    std::vector<fake_process> table;
    for (DWORD pid = 1; pid <= 3000; ++pid) table.push_back({pid, "worker.exe", ONE_MB, FAIL_NOTHING});
    fake_set_processes(table);
    tab_switch->value(1);
    process_name_input->value("worker.exe");
    write_log();
    std::string expected = TAB_HEADER_BYTES;
    for (DWORD pid = 1; pid <= 3000; ++pid) expected += "<time>\tworker.exe\t" + std::to_string(pid) + "\t1024\r\n";
    EXPECT_EQ(log_contents(), expected);
}

TEST_F(LogFile, LoggingOffTouchesNothing) {
    log_switch->value(0);
    write_log();
    EXPECT_FALSE(log_exists());

    ASSERT_EQ(mkdir("kelda.log", 0755), 0);
    write_log();
    expect_error_boxes(0);
    EXPECT_TRUE(fake_calls().empty());
    EXPECT_TRUE(log_header_pending);
}

}  // namespace
