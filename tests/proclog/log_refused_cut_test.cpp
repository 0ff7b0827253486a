// A write that stops half-way on a file that refuses to be cut back (a
// sealed memory file, which needs no root; an append-only file, as root):
// the piece that got in stays, and the next write ends it before anything
// else. The whole lines that got in are not written again, nor one that got
// in up to its CR, which that write ends; the one cut in the middle is,
// whole.
#include "proclog/log_file.h"

#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"
#include "tests/support/posix_process_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Files that refuse to be cut back.
struct unshrinkable_file {
    const char* name;
    // Makes the file and returns the path the log is written to; empty when
    // it cannot be made here, with the reason in `why`.
    std::string (*make)(int& descriptor, std::string& why);
    // From now on the file may grow but not shrink.
    void (*refuse_cut)(int descriptor);
    // Lets it be cut and removed again.
    void (*release)(int descriptor);
};

void PrintTo(const unshrinkable_file& file, std::ostream* out) {
    *out << file.name;
}

std::string make_memory_file(int& descriptor, std::string& why) {
    descriptor = memfd_create("kelda-log", MFD_ALLOW_SEALING | MFD_CLOEXEC);
    if (descriptor < 0) {
        why = std::string("no sealed memory files here: ") + std::strerror(errno);
        return "";
    }
    return "/proc/self/fd/" + std::to_string(descriptor);
}
void seal_against_shrinking(int descriptor) {
    EXPECT_EQ(fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK), 0) << std::strerror(errno);
}
void close_memory_file(int descriptor) {
    close(descriptor);
}

bool set_append_only(int descriptor, bool append_only) {
    int flags = 0;
    if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    flags = append_only ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    return ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
}
std::string make_file_that_may_become_append_only(int& descriptor, std::string& why) {
    descriptor = open(LOG_FILE_NAME, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0 || geteuid() != 0 || !set_append_only(descriptor, true) || !set_append_only(descriptor, false)) {
        why = "making a file append-only needs root and a file system that keeps the flag";
        return "";
    }
    return LOG_FILE_NAME;
}
void make_append_only(int descriptor) {
    EXPECT_TRUE(set_append_only(descriptor, true)) << std::strerror(errno);
}
void make_cuttable(int descriptor) {
    (void)set_append_only(descriptor, false);
    close(descriptor);
}

const unshrinkable_file UNSHRINKABLE[] = {
    {"SealedMemoryFile", make_memory_file, seal_against_shrinking, close_memory_file},
    {"AppendOnlyFile", make_file_that_may_become_append_only, make_append_only, make_cuttable},
};

const std::string LINE_300 = "<time>  calc.exe                  300         3072\r\n";
const std::string LINE_41 = "<time>  calc.exe                  41          4096\r\n";

class LogRefusedCutBack : public LogTest, public testing::WithParamInterface<unshrinkable_file> {
protected:
    void TearDown() override {
        size_limit.lift();
        if (descriptor >= 0)
            GetParam().release(descriptor);
        LogTest::TearDown();
    }

    // Logs a first tick, then makes the file refuse to be cut back; false
    // (with the test skipped) when no such file can be made here.
    bool first_tick_then_refuse_cuts() {
        std::string why;
        log = log_file{GetParam().make(descriptor, why)};
        if (log.path.empty()) {
            skip_reason = why;
            return false;
        }
        fake_set_processes({{300, "calc.exe", ONE_MB, FAIL_NOTHING}, {41, "calc.exe", 2 * ONE_MB, FAIL_NOTHING}});
        EXPECT_EQ(write_log(log, "calc.exe", log_format::table, records), log_write_result::written);
        first_tick = file_bytes(log.path);
        GetParam().refuse_cut(descriptor);
        return true;
    }

    // The next tick, of lines 300 and 41, gets `bytes_in` bytes in.
    void tick_stopped_after(size_t bytes_in) {
        size_limit.set(first_tick.size() + bytes_in);
        fake_set_processes({{300, "calc.exe", 3 * ONE_MB, FAIL_NOTHING}, {41, "calc.exe", 4 * ONE_MB, FAIL_NOTHING}});
        EXPECT_NE(write_log(log, "calc.exe", log_format::table, records), log_write_result::written);
    }

    int descriptor = -1;
    file_size_limit size_limit;
    std::string skip_reason;
    std::string first_tick;
    const size_t line_bytes = LINE_300.size() - std::strlen("<time>") + std::strlen("2026-05-04 12:00:00");
};

// A write stops one and a half lines in, and the cut-back is refused; while
// the limit stands the next tick can add nothing. Once it is lifted, the piece
// is ended, and the lines follow: the whole line that got in is not written
// again, the one cut in the middle is, whole.
TEST_P(LogRefusedCutBack, LeavesAPieceThatTheNextWriteEnds) {
    if (!first_tick_then_refuse_cuts())
        GTEST_SKIP() << skip_reason << "; skipped";
    tick_stopped_after(line_bytes + line_bytes / 2);
    const std::string torn = file_bytes(log.path);
    ASSERT_EQ(torn.size(), first_tick.size() + line_bytes + line_bytes / 2) << "the cut-back was not refused";
    fake_set_processes({{300, "calc.exe", 5 * ONE_MB, FAIL_NOTHING}});
    EXPECT_NE(write_log(log, "calc.exe", log_format::table, records), log_write_result::written);
    EXPECT_EQ(file_bytes(log.path), torn);

    size_limit.lift();
    fake_set_processes({{300, "calc.exe", 6 * ONE_MB, FAIL_NOTHING}});
    EXPECT_EQ(write_log(log, "calc.exe", log_format::table, records), log_write_result::written);
    const std::string piece = without_times(torn.substr(first_tick.size() + line_bytes));
    EXPECT_EQ(without_times(file_bytes(log.path)), without_times(first_tick) + LINE_300 + piece + "\r\n" + LINE_41 +
                                                       "<time>  calc.exe                  300         5120\r\n" +
                                                       "<time>  calc.exe                  300         6144\r\n");
}

// A write stops right after a line's CR: the next write ends that line with
// its LF, and the line stands in the file once.
TEST_P(LogRefusedCutBack, CountsALineThatGotInUpToItsCarriageReturn) {
    if (!first_tick_then_refuse_cuts())
        GTEST_SKIP() << skip_reason << "; skipped";
    tick_stopped_after(line_bytes - 1);
    ASSERT_EQ(file_bytes(log.path).size(), first_tick.size() + line_bytes - 1) << "the cut-back was not refused";

    size_limit.lift();
    fake_set_processes({{300, "calc.exe", 5 * ONE_MB, FAIL_NOTHING}});
    EXPECT_EQ(write_log(log, "calc.exe", log_format::table, records), log_write_result::written);
    EXPECT_EQ(without_times(file_bytes(log.path)), without_times(first_tick) + LINE_300 + LINE_41 +
                                                       "<time>  calc.exe                  300         5120\r\n");
}

// The same for a new run's header: one that got in up to its last CR stands
// in the file once.
TEST_P(LogRefusedCutBack, CountsAHeaderThatGotInUpToItsLastCarriageReturn) {
    if (!first_tick_then_refuse_cuts())
        GTEST_SKIP() << skip_reason << "; skipped";
    log = log_file{log.path};  // a new run, whose header is due
    tick_stopped_after(std::strlen(TABLE_HEADER) - 1);
    ASSERT_EQ(file_bytes(log.path).size(), first_tick.size() + std::strlen(TABLE_HEADER) - 1)
        << "the cut-back was not refused";

    size_limit.lift();
    fake_set_processes({{300, "calc.exe", 5 * ONE_MB, FAIL_NOTHING}});
    EXPECT_EQ(write_log(log, "calc.exe", log_format::table, records), log_write_result::written);
    EXPECT_EQ(without_times(file_bytes(log.path)), without_times(first_tick) + TABLE_HEADER_BYTES + LINE_300 + LINE_41 +
                                                       "<time>  calc.exe                  300         5120\r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, LogRefusedCutBack, testing::ValuesIn(UNSHRINKABLE),
                         [](const testing::TestParamInfo<unshrinkable_file>& info) { return info.param.name; });

}  // namespace
