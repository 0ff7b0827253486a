#include "proclog/log_file.h"

#include "platform/fake/fake_system.h"
#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The lines of the process table below, with their time stamps as "<time>".
const char TABLE_LINES[] = "<time>  calc.exe                  300         2048\r\n"
                           "<time>  Calc.EXE                  41          3072\r\n";
const char TAB_LINES[] = "<time>\tcalc.exe\t300\t2048\r\n"
                         "<time>\tCalc.EXE\t41\t3072\r\n";

// What the monitor window would hand over: logging on, the table format and
// "calc.exe" typed, over the calc.exe table. On every system.
class LogFile : public LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        set_calc_process_table();
    }

    // The file's bytes with every time stamp as "<time>"; each must be one.
    static std::string log_contents() { return without_times(file_bytes(LOG_FILE_NAME)); }

    // One tick's log step as the refresh tick takes it: nothing while logging
    // is off, and every write the writer reports as failed is counted.
    void tick() {
        if (logging && write_log(log, typed_name.c_str(), format, records) != log_write_result::written)
            ++failures;
    }

    bool logging = true;
    log_format format = log_format::table;
    std::string typed_name = "calc.exe";
};

TEST_F(LogFile, FirstWriteCreatesTheFileWithTableHeaderAndLines) {
    tick();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES);
    EXPECT_FALSE(log.header_pending);
    EXPECT_EQ(failures, 0);
}

TEST_F(LogFile, TabSwitchWritesTabHeaderAndTabLines) {
    format = log_format::tab_separated;
    tick();
    EXPECT_EQ(log_contents(), std::string(TAB_HEADER_BYTES) + TAB_LINES);
}

TEST_F(LogFile, LaterTicksAddTheirLinesWithoutHeader) {
    tick();
    tick();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES + TABLE_LINES);
}

TEST_F(LogFile, SecondRunAppendsItsOwnHeader) {
    tick();
    log = log_file{LOG_FILE_NAME};  // as at the start of the next run
    format = log_format::tab_separated;
    tick();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES + TAB_HEADER_BYTES + TAB_LINES);
}

TEST_F(LogFile, FormatChangedWhileOffTakesEffectWithoutNewHeader) {
    tick();
    logging = false;
    tick();
    format = log_format::tab_separated;
    logging = true;
    tick();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES + TAB_LINES);
}

TEST_F(LogFile, TickWithoutMatchWritesOnlyAPendingHeader) {
    typed_name = "absent.exe";
    tick();
    EXPECT_EQ(log_contents(), TABLE_HEADER_BYTES);
    tick();
    EXPECT_EQ(log_contents(), TABLE_HEADER_BYTES);
    EXPECT_EQ(failures, 0);
}

TEST_F(LogFile, EmptyNameGivesHeaderAndNoLines) {
    typed_name = "";
    tick();
    EXPECT_EQ(log_contents(), TABLE_HEADER_BYTES);
}

// The lines of the failed ticks wait for the first open that succeeds, under
// the header.
TEST_F(LogFile, FailedOpensAreReportedAndTheHeaderWaits) {
    // A folder in the file's place refuses the open even to root.
    ASSERT_TRUE(fs::create_directory(LOG_FILE_NAME));
    tick();
    tick();
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(log.header_pending);

    ASSERT_TRUE(fs::remove(LOG_FILE_NAME));
    tick();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES + TABLE_LINES + TABLE_LINES);
}

TEST_F(LogFile, DeletedFileIsCreatedAgainWithItsHeader) {
    tick();
    ASSERT_TRUE(fs::remove(LOG_FILE_NAME));
    tick();
    EXPECT_EQ(log_contents(), std::string(TABLE_HEADER_BYTES) + TABLE_LINES);
}

// Emptied in place, as a rotation by copying and truncating leaves it: the
// header is that of the format the lines now take.
TEST_F(LogFile, EmptiedFileGetsTheHeaderOfTheCurrentFormat) {
    tick();
    fs::resize_file(LOG_FILE_NAME, 0);
    logging = false;
    tick();
    format = log_format::tab_separated;
    logging = true;
    tick();
    EXPECT_EQ(log_contents(), std::string(TAB_HEADER_BYTES) + TAB_LINES);
}

TEST_F(LogFile, ManyLinesInOneTickAllReachTheFile) {
    std::vector<fake_process> table;
    for (DWORD pid = 1; pid <= 3000; ++pid)
        table.push_back({pid, "worker.exe", ONE_MB, FAIL_NOTHING});
    fake_set_processes(table);
    format = log_format::tab_separated;
    typed_name = "worker.exe";
    tick();
    std::string expected = TAB_HEADER_BYTES;
    for (DWORD pid = 1; pid <= 3000; ++pid)
        expected += "<time>\tworker.exe\t" + std::to_string(pid) + "\t1024\r\n";
    EXPECT_EQ(log_contents(), expected);
}

}  // namespace
