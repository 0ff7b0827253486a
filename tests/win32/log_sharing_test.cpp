// The log held by another program that shares it with nobody, as a
// spreadsheet that opened it does: every tick meanwhile fails and shows the
// box, and once the file is let go, the next tick writes the lines of all of
// them, in order, each once. A reader that shares the file but locks what it
// reads, and the byte far past the end on which the writers once took turns,
// keeps no tick out, even one that never waits.
#include "proclog/log_file.h"

#include "platform/fake/fake_system.h"
#include "tests/proclog/log_fixture.h"
#include "tests/support/log_header_bytes.h"
#include "tests/win32/file_holder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

const int FAILED_TICKS = 10;

class LogSharing : public testing::Test {
protected:
    void SetUp() override {
        previous_folder = fs::current_path();
        // A folder of its own: other runs of the suite may share the machine.
        folder = fs::temp_directory_path() / ("kelda-sharing-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        fs::current_path(folder);
        fake_reset();
    }
    void TearDown() override {
        fs::current_path(previous_folder);
        std::error_code error;
        fs::remove_all(folder, error);
        fake_reset();
    }

    // Tick `k`: calc.exe at k MB; true when its lines were written.
    bool tick(int k) {
        fake_set_processes({{300, "calc.exe", static_cast<SIZE_T>(k) * ONE_MB, FAIL_NOTHING}});
        expected += "<time>  calc.exe                  300         " + std::to_string(k * 1024) + "\r\n";
        return write_log(log, "calc.exe", log_format::table, records) == log_write_result::written;
    }

    fs::path previous_folder;
    fs::path folder;
    log_file log{LOG_FILE_NAME};
    std::vector<process_record> records;
    std::string expected = TABLE_HEADER_BYTES;
};

TEST_F(LogSharing, TheLinesOfTicksWhileAnotherProgramHeldTheFileFollowOnceItLetsGo) {
    int failures = 0;
    void* held = nullptr;
    for (int k = 1; k <= FAILED_TICKS + 2; ++k) {
        if (k == 2)
            held = hold_without_sharing(LOG_FILE_NAME);
        if (k == FAILED_TICKS + 2 && held != nullptr)
            let_go(held);
        failures += !tick(k);
    }
    ASSERT_NE(held, nullptr) << "the file could not be held";
    EXPECT_EQ(failures, FAILED_TICKS);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), expected);
}

TEST_F(LogSharing, AReaderThatLocksWhatItReadsKeepsNoTickOut) {
    ASSERT_TRUE(tick(1));
    void* held = hold_reading_with_locks(LOG_FILE_NAME);
    ASSERT_NE(held, nullptr) << "the file could not be held";
    int failures = 0;
    for (int k = 2; k <= FAILED_TICKS; ++k)
        failures += !tick(k);
    let_go(held);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), expected);
}

}  // namespace
