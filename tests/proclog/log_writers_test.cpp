// Two writers of one log, two processes as the window program and a recorder
// would be: a tick that fails and cuts the file back must not take the other
// writer's lines with it. The other writer comes in while this tick has the
// file open, and its write fails; without a lock shared by the writers, the
// cut-back goes to the size seen at the open and erases the other's lines.
// And a reader of the log, as another user, holds whatever lock it can take:
// no writer ever waits for it.
#include "proclog/log_file.h"

#include "platform/files.h"
#include "tests/support/eventually.h"
#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"
#include "tests/support/posix_process_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char OTHER_WRITERS_LINE[] = "<time>\tnotepad.exe\t12\t1024\r\n";
// Long enough for the other writer to have written, had it not waited.
const std::chrono::milliseconds OTHER_WRITERS_CHANCE(300);
// The other writer waits for its turn as a recorder does, here for as long as
// this tick can take.
const double OTHER_WRITERS_WAIT_SECONDS = 20.0;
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
    log_file other{LOG_FILE_NAME, OTHER_WRITERS_WAIT_SECONDS};
    std::vector<process_record> records;
    if (write(going, &signal, 1) != 1)
        _exit(CHILD_FAILED);
    _exit(write_log(other, "notepad.exe", log_format::tab_separated, records) == log_write_result::written
              ? 0
              : CHILD_FAILED);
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

// The failing writer: a run of its own whose tick, once it is told to go,
// finds the file open to another writer's turn, waits for it, and then
// cannot write a byte.
[[noreturn]] void failing_writer(int go, size_t size_limit) {
    char signal = 0;
    if (read(go, &signal, 1) != 1)
        _exit(CHILD_FAILED);
    file_size_limit limit;
    limit.set(size_limit);
    fake_reset();
    fake_set_processes({{300, "calc.exe", 2 * ONE_MB, FAIL_NOTHING}});
    log_file failing{LOG_FILE_NAME, OTHER_WRITERS_WAIT_SECONDS};
    std::vector<process_record> records;
    _exit(write_log(failing, "calc.exe", log_format::table, records) == log_write_result::not_taken ? 0 : CHILD_FAILED);
}

// The other way round: the failing writer opens the file while the other has
// its turn, and waits for it. The size it cuts back to is taken in its own
// turn, after the other writer's lines, not at its open.
TEST_F(LogWriters, ACutBackAfterAWaitForTheTurnKeepsTheOtherWritersLines) {
    tick(1);
    ASSERT_EQ(failures, 0);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // Forked before the other writer takes its turn, so that the failing
    // writer holds nothing of it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        failing_writer(go[0], file_bytes(LOG_FILE_NAME).size() + 1);
    close(go[0]);
    appending_file other{};
    ASSERT_EQ(open_locked_to_append(LOG_FILE_NAME, 0.0, other), open_result::opened);
    // The failing writer tries for the turn in the lock file only once it
    // has the log open and has seen its size.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, (std::string(LOG_FILE_NAME) + LOG_LOCK_SUFFIX).c_str(), IN_OPEN), 0);
    char signal = 1;
    EXPECT_EQ(write(go[1], &signal, 1), 1);
    close(go[1]);
    pollfd tried = {watch, POLLIN, 0};
    const bool waiting = poll(&tried, 1, static_cast<int>(std::chrono::milliseconds(GENEROUS_DEADLINE).count())) == 1;
    close(watch);
    const std::string others_line = "2026-05-04 12:00:00" + tick_line(9).substr(std::strlen("<time>"));
    EXPECT_EQ(std::fwrite(others_line.data(), 1, others_line.size(), other.file), others_line.size());
    EXPECT_TRUE(unlock_and_close(other));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(waiting) << "the failing writer never tried for its turn";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failing writer's tick got in";

    tick(3);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              TABLE_HEADER_BYTES + tick_line(1) + tick_line(9) + tick_line(3));
}

// ---- Readers ------------------------------------------------------------

// Run as root, a reader is the user nobody, who may read the log but not
// write it or its folder.
const uid_t READER_USER = 65534;
const gid_t READER_GROUP = 65534;
const off_t FAR_PAST_THE_END = off_t(1) << 40;
const char LOCK_FILE_NAME[] = "kelda.log.lock";

// What a reader holds while the writers tick; false when it could not.
struct reader_hold {
    const char* name;
    bool (*take)();
    // Only another user can plant a file in a world-writable folder.
    bool needs_another_user;
};

void PrintTo(const reader_hold& hold, std::ostream* out) {
    *out << hold.name;
}

bool read_lock(int command, off_t start, off_t length) {
    const int reader = open(LOG_FILE_NAME, O_RDONLY | O_CLOEXEC);
    struct flock range = {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return reader >= 0 && fcntl(reader, command, &range) == 0;
}
bool read_lock_on_the_whole_file() {
    return read_lock(F_OFD_SETLK, 0, 0);
}
bool read_lock_far_past_the_end() {
    return read_lock(F_OFD_SETLK, FAR_PAST_THE_END, 1);
}
bool process_read_lock_on_the_whole_file() {
    return read_lock(F_SETLK, 0, 0);
}
bool shared_flock() {
    const int reader = open(LOG_FILE_NAME, O_RDONLY | O_CLOEXEC);
    return reader >= 0 && flock(reader, LOCK_SH | LOCK_NB) == 0;
}
// A file of the reader's own where the writers' lock file goes, locked.
bool planted_lock_file() {
    const int planted = open(LOCK_FILE_NAME, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    struct flock whole_file = {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    return planted >= 0 && fchmod(planted, 0666) == 0 && fcntl(planted, F_OFD_SETLK, &whole_file) == 0;
}

const reader_hold READER_HOLDS[] = {
    {"ReadLockOnTheWholeFile", read_lock_on_the_whole_file, false},
    {"ReadLockFarPastTheEnd", read_lock_far_past_the_end, false},
    {"ProcessReadLockOnTheWholeFile", process_read_lock_on_the_whole_file, false},
    {"SharedFlock", shared_flock, false},
    {"LockFilePlantedInAWorldWritableFolder", planted_lock_file, true},
};

// The reader, in a process of its own: says whether it holds what it took,
// then holds it until told to let go.
[[noreturn]] void reader(const reader_hold& hold, int held, int let_go, int let_go_end) {
    close(let_go_end);
    if (geteuid() == 0 && (setgid(READER_GROUP) != 0 || setuid(READER_USER) != 0))
        _exit(CHILD_FAILED);
    const char taken = hold.take() ? 1 : 0;
    char signal = 0;
    if (write(held, &taken, 1) != 1 || read(let_go, &signal, 1) < 0)
        _exit(CHILD_FAILED);
    _exit(0);
}

class LogReaders : public LogTest, public testing::WithParamInterface<reader_hold> {};

TEST_P(LogReaders, NeverKeepAWriterWaiting) {
    if (GetParam().needs_another_user && geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs root to make; skipped";
    tick(1);
    ASSERT_EQ(failures, 0);
    // The reader may read the log and, where it plants a file, write the
    // folder.
    ASSERT_EQ(chmod(folder->path().c_str(), GetParam().needs_another_user ? 01777 : 0755), 0);
    ASSERT_EQ(chmod(LOG_FILE_NAME, 0644), 0);
    int held[2];
    int let_go[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(let_go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        reader(GetParam(), held[1], let_go[0], let_go[1]);
    close(held[1]);
    close(let_go[0]);
    char taken = 0;
    EXPECT_EQ(read(held[0], &taken, 1), 1);
    EXPECT_EQ(taken, 1) << "the reader could not take its hold";

    tick(2);
    tick(3);
    close(let_go[1]);
    close(held[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              TABLE_HEADER_BYTES + tick_line(1) + tick_line(2) + tick_line(3));
}

INSTANTIATE_TEST_SUITE_P(Holds, LogReaders, testing::ValuesIn(READER_HOLDS),
                         [](const testing::TestParamInfo<reader_hold>& info) { return info.param.name; });

}  // namespace
