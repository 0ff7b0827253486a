// Two writers of one log, two processes as the window program and a recorder
// would be: a tick that fails and cuts the file back must not take the other
// writer's lines with it. The other writer comes in while this tick has the
// file open, and its write fails; without a lock shared by the writers, the
// cut-back goes to the size seen at the open and erases the other's lines.
#include "proclog/log_file.h"

#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"
#include "tests/support/posix_process_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char OTHER_WRITERS_LINE[] = "<time>\tnotepad.exe\t12\t1024\r\n";
// Long enough for the other writer to have written, had it not waited.
const std::chrono::milliseconds OTHER_WRITERS_CHANCE(300);
const int CHILD_FAILED = 1;

class LogWriters : public LogTest {
protected:
    void TearDown() override {
        size_limit.lift();
        LogTest::TearDown();
    }
    file_size_limit size_limit;
};

// The other writer: a new run of its own, logging notepad.exe in tabs once it
// is told to, and saying so just before.
[[noreturn]] void other_writer(int go, int going) {
    char signal = 0;
    if (read(go, &signal, 1) != 1)
        _exit(CHILD_FAILED);
    fake_reset();
    fake_set_processes({{12, "notepad.exe", ONE_MB, FAIL_NOTHING}});
    log_file other{LOG_FILE_NAME};
    std::vector<process_record> records;
    if (write(going, &signal, 1) != 1)
        _exit(CHILD_FAILED);
    _exit(write_log(other, "notepad.exe", true, records) == log_write_result::written ? 0 : CHILD_FAILED);
}

TEST_F(LogWriters, ACutBackKeepsTheOtherWritersLines) {
    tick(1);
    ASSERT_EQ(failures, 0);
    int go[2];
    int going[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(going), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        other_writer(go[0], going[1]);
    // Should the other writer end early, the read below sees it.
    close(go[0]);
    close(going[1]);

    fake_run_during_next_scan([&] {
        char signal = 1;
        EXPECT_EQ(write(go[1], &signal, 1), 1);
        EXPECT_EQ(read(going[0], &signal, 1), 1);
        std::this_thread::sleep_for(OTHER_WRITERS_CHANCE);
        // This tick's lines will not fit.
        size_limit.set(file_bytes(LOG_FILE_NAME).size() + 1);
    });
    tick(2);
    size_limit.lift();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(go[1]);
    close(going[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer's tick failed";
    EXPECT_EQ(failures, 1);

    tick(3);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              TABLE_HEADER_BYTES + tick_line(1) + TAB_HEADER_BYTES + OTHER_WRITERS_LINE + tick_line(2) + tick_line(3));
}

}  // namespace
