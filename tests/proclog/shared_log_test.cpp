// The log's bytes are the same on every system: this test runs in the Linux
// suite and, cross-built, in the Windows one, and both compare what the
// writer put into a real file with the same bytes.
#include "proclog/log_file.h"

#include "platform/fake/fake_system.h"
#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const SIZE_T ONE_KB = 1024;
const SIZE_T FOUR_GB = SIZE_T(4) * 1024 * 1024 * 1024;

// The lines of one tick in each format, with their time stamps as "<time>".
const char TABLE_TICK[] = "<time>  My Tool.exe               7           1\r\n"
                          "<time>  MYTOOL.EXE                4294967295  4194304\r\n";
const char TAB_TICK[] = "<time>\tMy Tool.exe\t7\t1\r\n"
                        "<time>\tMYTOOL.EXE\t4294967295\t4194304\r\n";

using SharedLog = LogTest;

// Two runs over one scripted process table: a table run of two ticks, then a
// tab-separated run of one. Odd but legal entries: a blank in the name, the
// largest pid, a working set beyond 32 bits.
TEST_F(SharedLog, TwoRunsGiveTheSameBytesOnEverySystem) {
    fake_set_processes({{7, "My Tool.exe", ONE_KB, FAIL_NOTHING},
                        {12, "notepad.exe", ONE_KB, FAIL_NOTHING},
                        {4294967295u, "MYTOOL.EXE", FOUR_GB, FAIL_NOTHING}});
    log_file first_run{LOG_FILE_NAME};
    bool written = write_log(first_run, "mytool.exe", log_format::table, records) == log_write_result::written &&
                   write_log(first_run, "mytool.exe", log_format::table, records) == log_write_result::written;
    log_file second_run{LOG_FILE_NAME};
    written =
        written && write_log(second_run, "mytool.exe", log_format::tab_separated, records) == log_write_result::written;
    EXPECT_TRUE(written);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              std::string(TABLE_HEADER_BYTES) + TABLE_TICK + TABLE_TICK + TAB_HEADER_BYTES + TAB_TICK);
}

}  // namespace
