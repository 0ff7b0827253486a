// The log's bytes are the same on every system: this test runs in the Linux
// suite and, cross-built, in the Windows one, and both compare what the
// writer put into a real file with shared_log.expected beside this file.
#include "proclog/log_file.h"

#include "platform/fake/fake_system.h"
#include "tests/proclog/log_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

const SIZE_T ONE_KB = 1024;
const SIZE_T FOUR_GB = SIZE_T(4) * 1024 * 1024 * 1024;

// Two runs over one scripted process table: a table run of two ticks, then a
// tab-separated run of one. Odd but legal entries: a blank in the name, the
// largest pid, a working set beyond 32 bits.
TEST(SharedLog, TwoRunsGiveTheSameBytesOnEverySystem) {
    const fs::path expected_file = fs::path(__FILE__).parent_path() / "shared_log.expected";
    const std::string expected = file_bytes(expected_file);
    ASSERT_FALSE(expected.empty()) << "cannot read " << expected_file;

    const fs::path previous_folder = fs::current_path();
    // A folder of its own: other runs of the suite may share the machine.
    const fs::path folder = fs::temp_directory_path() / ("kelda-shared-log-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    fs::current_path(folder);

    fake_reset();
    fake_set_processes({{7, "My Tool.exe", ONE_KB, FAIL_NOTHING},
                        {12, "notepad.exe", ONE_KB, FAIL_NOTHING},
                        {4294967295u, "MYTOOL.EXE", FOUR_GB, FAIL_NOTHING}});
    std::vector<process_record> records;
    log_file first_run{LOG_FILE_NAME};
    bool written = write_log(first_run, "mytool.exe", log_format::table, records) == log_write_result::written &&
                   write_log(first_run, "mytool.exe", log_format::table, records) == log_write_result::written;
    log_file second_run{LOG_FILE_NAME};
    written =
        written && write_log(second_run, "mytool.exe", log_format::tab_separated, records) == log_write_result::written;
    const std::string bytes = file_bytes("kelda.log");

    fs::current_path(previous_folder);
    fs::remove_all(folder);
    fake_reset();

    EXPECT_TRUE(written);
    EXPECT_EQ(without_times(bytes), expected);
}

}  // namespace
