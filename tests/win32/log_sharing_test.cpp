// The log held by another program that shares it with nobody, as a
// spreadsheet that opened it does: every tick meanwhile fails and shows the
// box, and once the file is let go, the next tick writes the lines of all of
// them, in order, each once. A reader that shares the file but locks what it
// reads, and the byte far past the end on which the writers once took turns,
// keeps no tick out, even one that never waits.
#include "proclog/log_file.h"

#include "platform/fake/fake_system.h"
#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"
#include "tests/win32/file_holder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int FAILED_TICKS = 10;

using LogSharing = LogTest;

TEST_F(LogSharing, TheLinesOfTicksWhileAnotherProgramHeldTheFileFollowOnceItLetsGo) {
    std::string expected = TABLE_HEADER_BYTES;
    void* held = nullptr;
    for (int k = 1; k <= FAILED_TICKS + 2; ++k) {
        if (k == 2)
            held = hold_without_sharing(LOG_FILE_NAME);
        if (k == FAILED_TICKS + 2 && held != nullptr)
            let_go(held);
        tick(k);
        expected += tick_line(k);
    }
    ASSERT_NE(held, nullptr) << "the file could not be held";
    EXPECT_EQ(failures, FAILED_TICKS);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), expected);
}

TEST_F(LogSharing, AReaderThatLocksWhatItReadsKeepsNoTickOut) {
    tick(1);
    ASSERT_EQ(failures, 0);
    void* held = hold_reading_with_locks(LOG_FILE_NAME);
    ASSERT_NE(held, nullptr) << "the file could not be held";
    std::string expected = TABLE_HEADER_BYTES + tick_line(1);
    for (int k = 2; k <= FAILED_TICKS; ++k) {
        tick(k);
        expected += tick_line(k);
    }
    let_go(held);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), expected);
}

}  // namespace
