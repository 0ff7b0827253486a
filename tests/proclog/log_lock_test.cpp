// The lock that every writer of a log takes for its tick, on every system: a
// writer that holds the file keeps another's tick out, which waits a while,
// then gives up like a failed open and keeps its lines for the next tick.
#include "proclog/log_file.h"

#include "platform/system_services.h"
#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using LogLock = LogTest;

TEST_F(LogLock, AHeldFileKeepsTheTickOutUntilItIsLetGo) {
    appending_file held{};
    ASSERT_TRUE(open_locked_to_append(LOG_FILE_NAME, 0.0, held));
    tick(1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(records.size(), 1u) << "the tick scanned";
    EXPECT_EQ(file_bytes(LOG_FILE_NAME), "");

    EXPECT_TRUE(unlock_and_close(held.file));
    tick(2);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), TABLE_HEADER_BYTES + tick_line(1) + tick_line(2));
}

}  // namespace
