// A device in the log file's place, a link to /dev/full: it keeps nothing to
// read back later, so a tick refuses it before any write and keeps its lines
// for the file that comes after it, under a header of their own.
#include "proclog/log_file.h"

#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char FULL_DEVICE[] = "/dev/full";

using LogFullDevice = LogTest;

TEST_F(LogFullDevice, FromTheFirstTickIsReportedAndTheHeaderComesFirstLater) {
    fs::create_symlink(FULL_DEVICE, LOG_FILE_NAME);
    tick(1);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(log.header_pending);
    tick(2);
    EXPECT_EQ(failures, 2);

    ASSERT_TRUE(fs::remove(LOG_FILE_NAME));
    tick(3);
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(log.header_pending);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              TABLE_HEADER_BYTES + tick_line(1) + tick_line(2) + tick_line(3));
}

// The file made after it starts with a header although the run wrote one,
// and the refused tick's lines come under it.
TEST_F(LogFullDevice, LinesRefusedGoToTheNewFileUnderItsHeader) {
    tick(1);
    fs::rename(LOG_FILE_NAME, "first.log");
    fs::create_symlink(FULL_DEVICE, LOG_FILE_NAME);
    tick(2);
    EXPECT_EQ(failures, 1);

    ASSERT_TRUE(fs::remove(LOG_FILE_NAME));
    tick(3);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(without_times(file_bytes("first.log")), TABLE_HEADER_BYTES + tick_line(1));
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), TABLE_HEADER_BYTES + tick_line(2) + tick_line(3));
}

}  // namespace
