// The log held by another program that shares it with nobody, as a
// spreadsheet that opened it does: every tick meanwhile fails and shows the
// box, and once the file is let go, the next tick writes the lines of all of
// them, in order, each once.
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

TEST(LogSharing, TheLinesOfTicksWhileAnotherProgramHeldTheFileFollowOnceItLetsGo) {
    const fs::path previous_folder = fs::current_path();
    // A folder of its own: other runs of the suite may share the machine.
    const fs::path folder = fs::temp_directory_path() / ("kelda-sharing-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    fs::current_path(folder);
    fake_reset();

    log_file log{LOG_FILE_NAME};
    std::vector<process_record> records;
    int failures = 0;
    void* held = nullptr;
    std::string expected = TABLE_HEADER_BYTES;
    for (int k = 1; k <= FAILED_TICKS + 2; ++k) {
        if (k == 2)
            held = hold_without_sharing(LOG_FILE_NAME);
        if (k == FAILED_TICKS + 2 && held != nullptr)
            let_go(held);
        fake_set_processes({{300, "calc.exe", static_cast<SIZE_T>(k) * ONE_MB, FAIL_NOTHING}});
        failures += write_log(log, "calc.exe", log_format::table, records) != log_write_result::written;
        expected += "<time>  calc.exe                  300         " + std::to_string(k * 1024) + "\r\n";
    }
    const std::string bytes = file_bytes(LOG_FILE_NAME);

    fs::current_path(previous_folder);
    std::error_code error;
    fs::remove_all(folder, error);
    fake_reset();

    ASSERT_NE(held, nullptr) << "the file could not be held";
    EXPECT_EQ(failures, FAILED_TICKS);
    EXPECT_EQ(without_times(bytes), expected);
}

}  // namespace
