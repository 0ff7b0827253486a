// The turns that the writers of one log take, on every system: a writer that
// has its turn keeps another's tick out, which waits as long as it is told
// (the window program not at all), then keeps its lines for the next tick
// without calling the file unwritable. The lock file that keeps the turns
// is gone once a turn ends.
#include "proclog/log_file.h"

#include "platform/files.h"
#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

using LogLock = LogTest;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(LogLock, AnotherWritersTurnKeepsTheTickOutUntilItEnds) {
    appending_file held{};
    ASSERT_EQ(open_locked_to_append(LOG_FILE_NAME, 0.0, held), open_result::opened);
    fake_set_processes({{300, "calc.exe", ONE_MB, FAIL_NOTHING}});
    EXPECT_EQ(write_log(log, "calc.exe", log_format::table, records), log_write_result::busy);
    EXPECT_EQ(records.size(), 1u) << "the tick scanned";
    EXPECT_EQ(file_bytes(LOG_FILE_NAME), "");

    EXPECT_TRUE(unlock_and_close(held));
    tick(2);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), TABLE_HEADER_BYTES + tick_line(1) + tick_line(2));
}

// A tick told to wait for the turn waits that long and no more, then keeps
// its lines for the next: a recorder's next tick is due soon after. The
// bound above is five times the wait, far beyond what a busy machine adds.
TEST_F(LogLock, ATickWaitsForTheTurnAsLongAsItIsToldThenGivesUp) {
    const std::chrono::duration<double> wait(1.0);
    appending_file held{};
    ASSERT_EQ(open_locked_to_append(LOG_FILE_NAME, 0.0, held), open_result::opened);
    log = log_file{LOG_FILE_NAME, wait.count()};
    fake_set_processes({{300, "calc.exe", ONE_MB, FAIL_NOTHING}});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(write_log(log, "calc.exe", log_format::table, records), log_write_result::busy);
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited.count(), wait.count());
    EXPECT_LT(waited.count(), 5 * wait.count());
    EXPECT_TRUE(unlock_and_close(held));
}

TEST_F(LogLock, LeavesNothingButTheLogBehind) {
    tick(1);
    appending_file held{};
    ASSERT_EQ(open_locked_to_append(LOG_FILE_NAME, 0.0, held), open_result::opened);
    EXPECT_TRUE(unlock_and_close(held));
    tick(2);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(names_in(folder->path()), std::set<std::string>{LOG_FILE_NAME});
}

// A writer that died in its turn left the lock file: the next writer takes
// the turn in it and removes it.
TEST_F(LogLock, ALockFileLeftBehindIsTakenAndRemoved) {
    std::FILE* left = create_new_file((std::string(LOG_FILE_NAME) + LOG_LOCK_SUFFIX).c_str());
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(std::fclose(left), 0);
    tick(1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), TABLE_HEADER_BYTES + tick_line(1));
    EXPECT_EQ(names_in(folder->path()), std::set<std::string>{LOG_FILE_NAME});
}

}  // namespace
