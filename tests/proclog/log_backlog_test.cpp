// The lines of ticks that the file did not take: kept, and written in order
// with their own times ahead of the next tick's once the file takes lines
// again, each once; one box for each failed tick; and bounded.
#include "proclog/log_file.h"

#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"
#include "tests/support/posix_process_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace {

const int FAILED_TICKS = 10;
const int LONG_NAME_LENGTH = 200;
const int LONG_LINE_ROOM = 256;
// A file-size limit that lets this much of the failing write in, to be taken
// back.
const rlim_t BYTES_THAT_FIT = 10;

// What an outage changes in the process is put back before the folder goes.
class BacklogTest : public LogTest {
public:
    file_size_limit size_limit;
    ordinary_user user;

protected:
    void TearDown() override {
        size_limit.lift();
        user.end();
        LogTest::TearDown();
    }
};

struct outage {
    const char* name;
    void (*begin)(BacklogTest&);
    void (*end)(BacklogTest&);
};

void PrintTo(const outage& fault, std::ostream* out) {
    *out << fault.name;
}

off_t log_size() {
    struct stat status = {};
    return stat(LOG_FILE_NAME, &status) == 0 ? status.st_size : 0;
}

// The open fails: nothing can be written at all.
void make_read_only(BacklogTest&) {
    FILE* file = std::fopen(LOG_FILE_NAME, "ab");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ASSERT_EQ(chmod(LOG_FILE_NAME, 0444), 0);
}
void make_writable(BacklogTest&) {
    ASSERT_EQ(chmod(LOG_FILE_NAME, 0644), 0);
}

// The open succeeds and the write fails part of the way, as on a full disk.
void limit_size(BacklogTest& test) {
    test.size_limit.set(static_cast<rlim_t>(log_size()) + BYTES_THAT_FIT);
}
void lift_limit(BacklogTest& test) {
    test.size_limit.lift();
}

const outage OUTAGES[] = {
    {"ReadOnlyFile", make_read_only, make_writable},
    {"FileSizeLimit", limit_size, lift_limit},
};

// The outage begins after a first tick that logged, or before any tick, while
// the header is still pending.
class LogBacklog : public BacklogTest, public testing::WithParamInterface<std::tuple<outage, bool>> {};

TEST_P(LogBacklog, TenFailedTicksReachTheFileInOrderEachOnce) {
    const outage& fault = std::get<0>(GetParam());
    const int first_failed = std::get<1>(GetParam()) ? 1 : 2;
    const int last_tick = first_failed + FAILED_TICKS + 1;
    user.begin(folder->path());
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 1; k <= last_tick; ++k) {
        if (k == first_failed)
            fault.begin(*this);
        if (k == first_failed + FAILED_TICKS)
            fault.end(*this);
        ASSERT_FALSE(HasFatalFailure());
        tick(k);
        if (k < first_failed + FAILED_TICKS) {
            EXPECT_EQ(failures, k < first_failed ? 0 : k - first_failed + 1) << "one box for each failed tick";
        }
    }
    EXPECT_EQ(failures, FAILED_TICKS);
    std::string expected = TABLE_HEADER_BYTES;
    for (int k = 1; k <= last_tick; ++k)
        expected += tick_line(k);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)), expected);
    EXPECT_TRUE(log.unwritten.empty());
}

INSTANTIATE_TEST_SUITE_P(Outages, LogBacklog, testing::Combine(testing::ValuesIn(OUTAGES), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<outage, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "FromTheFirstTick" : "AfterAFirstTick");
                         });

using LogBacklogLimits = BacklogTest;

// Logging turned off while ticks failed, the format changed and logging
// turned on again: the header is that of the lines right under it.
TEST_F(LogBacklogLimits, TheHeaderStandsAboveTheOldestLinesInTheirFormat) {
    ASSERT_TRUE(std::filesystem::create_directory(LOG_FILE_NAME));
    tick(1, log_format::table);
    ASSERT_TRUE(std::filesystem::remove(LOG_FILE_NAME));
    tick(2, log_format::tab_separated);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              TABLE_HEADER_BYTES + tick_line(1) + "<time>\tcalc.exe\t300\t2048\r\n");
}

// Ticks of many lines fail until far more than the limit is kept: the oldest
// are dropped whole, and the file gets the newest, in order. The newest tick
// is kept even when it alone is over the limit.
struct backlog_ticks {
    const char* name;
    DWORD processes;
};

void PrintTo(const backlog_ticks& ticks, std::ostream* out) {
    *out << ticks.name;
}

// A tick of long lines is about a quarter of a kilobyte a process.
const backlog_ticks BACKLOG_TICKS[] = {
    {"ManyTicks", 500},
    {"TicksEachOverTheLimitAlone", static_cast<DWORD>(UNWRITTEN_LINES_LIMIT / 200)},
};

class LogBacklogPastTheLimit : public BacklogTest, public testing::WithParamInterface<backlog_ticks> {};

TEST_P(LogBacklogPastTheLimit, TheOldestTicksAreDroppedWhole) {
    const DWORD processes = GetParam().processes;
    // Long names make long lines, and fewer of them fill the limit; working
    // sets of 1001 MB and on make every line of every tick as long.
    const std::string name(LONG_NAME_LENGTH, 'w');
    const int first_size_mb = 1001;
    auto line_after_time = [&name](DWORD pid, int size_mb) {
        char line[LONG_LINE_ROOM];
        std::snprintf(line, sizeof line, "  %s  %-10u  %d\r\n", name.c_str(), pid, size_mb * 1024);
        return std::string(line);
    };
    const size_t time_bytes = std::strlen("2026-05-04 12:00:00");
    const size_t line_bytes = time_bytes + line_after_time(1, first_size_mb).size();
    const size_t tick_bytes = processes * line_bytes;
    const int ticks = static_cast<int>(2 * UNWRITTEN_LINES_LIMIT / tick_bytes) + 2;
    ASSERT_TRUE(std::filesystem::create_directory(LOG_FILE_NAME));
    for (int k = 0; k < ticks; ++k) {
        std::vector<fake_process> table;
        for (DWORD pid = 1; pid <= processes; ++pid)
            table.push_back({pid, name, static_cast<SIZE_T>(first_size_mb + k) * ONE_MB, FAIL_NOTHING});
        fake_set_processes(table);
        ASSERT_NE(write_log(log, name.c_str(), log_format::table, records), log_write_result::written);
        EXPECT_TRUE(log.unwritten_bytes <= UNWRITTEN_LINES_LIMIT || log.unwritten.size() == 1) << log.unwritten_bytes;
    }
    ASSERT_TRUE(std::filesystem::remove(LOG_FILE_NAME));
    fake_set_processes({});
    ASSERT_EQ(write_log(log, name.c_str(), log_format::table, records), log_write_result::written);

    const std::string bytes = file_bytes(LOG_FILE_NAME);
    const size_t header_bytes = std::strlen(TABLE_HEADER_BYTES);
    ASSERT_EQ(bytes.compare(0, header_bytes, TABLE_HEADER_BYTES), 0);
    const int kept_ticks = static_cast<int>((bytes.size() - header_bytes) / tick_bytes);
    EXPECT_LT(kept_ticks, ticks) << "nothing was dropped";
    EXPECT_GE(kept_ticks, 1) << "the newest tick was dropped";
    EXPECT_GT((kept_ticks + 1) * tick_bytes, UNWRITTEN_LINES_LIMIT) << "more was dropped than needed";
    EXPECT_EQ(bytes.size(), header_bytes + kept_ticks * tick_bytes) << "a tick was not kept whole";
    size_t at = header_bytes;
    int wrong = 0;
    for (int k = ticks - kept_ticks; k < ticks; ++k)
        for (DWORD pid = 1; pid <= processes; ++pid, at += line_bytes)
            wrong +=
                bytes.compare(at + time_bytes, line_bytes - time_bytes, line_after_time(pid, first_size_mb + k)) != 0;
    EXPECT_EQ(wrong, 0) << "lines out of place";
}

INSTANTIATE_TEST_SUITE_P(Ticks, LogBacklogPastTheLimit, testing::ValuesIn(BACKLOG_TICKS),
                         [](const testing::TestParamInfo<backlog_ticks>& info) { return info.param.name; });

}  // namespace
