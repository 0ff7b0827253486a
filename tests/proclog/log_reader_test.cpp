#include "proclog/log_reader.h"

#include "proclog/log_format.h"
#include "proclog/log_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct line_case {
    const char* title;
    std::string line;
    line_kind kind;
    const char* name;
    uint32_t pid;
    uint64_t kilobytes;
};

void PrintTo(const line_case& c, std::ostream* out) {
    *out << c.title;
}

class LogLines : public testing::TestWithParam<line_case> {};

TEST_P(LogLines, AreReadByTheirOwnShape) {
    log_record record{};
    ASSERT_EQ(parse_log_line(GetParam().line, record), GetParam().kind);
    if (GetParam().kind != line_kind::record)
        return;
    EXPECT_EQ(record.name, GetParam().name);
    EXPECT_EQ(record.pid, GetParam().pid);
    EXPECT_EQ(record.kilobytes, GetParam().kilobytes);
}

const line_case LINE_CASES[] = {
    {"Table", "2026-12-12 21:51:17  My Tool                   4242        1024", line_kind::record, "My Tool", 4242,
     1024},
    {"Tab", "2026-12-12 21:51:17\tMy Tool\t4242\t1024", line_kind::record, "My Tool", 4242, 1024},
    {"TableNameOfExactlyTheColumn", "2026-12-12 21:51:17  abcdefghijklmnopqrstuvwx  1           0", line_kind::record,
     "abcdefghijklmnopqrstuvwx", 1, 0},
    {"TableNameLongerThanItsColumn", "2026-12-12 21:51:17  a name longer than its column  77          5",
     line_kind::record, "a name longer than its column", 77, 5},
    // Longer than its column, the name is not padded, so its own last blank stays.
    {"TableNameLongerThanItsColumnEndingInABlank", "2026-12-12 21:51:17  a name longer than its column   77          5",
     line_kind::record, "a name longer than its column ", 77, 5},
    {"TableNameWithGapsAndDigits", "2026-12-12 21:51:17  app  2  7                 300         12", line_kind::record,
     "app  2  7", 300, 12},
    {"TableTenDigitPid", "2026-12-12 21:51:17  x                         4294967295  4194303", line_kind::record, "x",
     4294967295u, 4194303},
    {"TableTwentyDigitSize", "2026-12-12 21:51:17  x                         1           18446744073709551615",
     line_kind::record, "x", 1, 18446744073709551615ull},
    {"TabEmptyName", "2026-12-12 21:51:17\t\t5\t6", line_kind::record, "", 5, 6},
    {"TabNameWithBlanksAndDigits", "2026-12-12 21:51:17\t 7  8 \t5\t6", line_kind::record, " 7  8 ", 5, 6},
    {"TableHeaderTitle", "KELDA 1.0  - Log File", line_kind::header, "", 0, 0},
    {"TableHeaderColumns", "time                 process name              process id  memory size (kb)",
     line_kind::header, "", 0, 0},
    {"TableHeaderRule", "-------------------  ------------------------  ----------  ----------------",
     line_kind::header, "", 0, 0},
    {"TabHeaderTitle", "KELDA 1.0  log File", line_kind::header, "", 0, 0},
    {"TabHeaderColumns", "time\tprocess name\tprocess id\tmemory size (KB)", line_kind::header, "", 0, 0},
    {"Empty", "", line_kind::unreadable, "", 0, 0},
    {"TimeOnly", "2026-12-12 21:51:17", line_kind::unreadable, "", 0, 0},
    {"LeapSecond", "2016-12-31 23:59:60\tx\t1\t2", line_kind::record, "x", 1, 2},
    {"ClockThatCouldNotBeRead", "0000-00-00 00:00:00  x                         1           2", line_kind::unreadable,
     "", 0, 0},
    {"MonthThirteen", "2026-13-12 21:51:17\tx\t1\t2", line_kind::unreadable, "", 0, 0},
    {"TornInTheSizeColumn", "2026-12-12 21:51:17  My Tool                   4242        ", line_kind::unreadable, "", 0,
     0},
    {"TornInTheName", "2026-12-12 21:51:17  My To", line_kind::unreadable, "", 0, 0},
    {"TableWithPidPaddingWrong", "2026-12-12 21:51:17  My Tool                   4242  1024", line_kind::unreadable, "",
     0, 0},
    {"TableNameCutShortOfItsColumn", "2026-12-12 21:51:17  My Tool  4242        1024", line_kind::unreadable, "", 0, 0},
    {"TabWithFiveFields", "2026-12-12 21:51:17\tMy Tool\t4242\t1024\t9", line_kind::unreadable, "", 0, 0},
    {"TabWithSignedSize", "2026-12-12 21:51:17\tMy Tool\t4242\t-1", line_kind::unreadable, "", 0, 0},
    {"PidBeyond32Bits", "2026-12-12 21:51:17\tx\t4294967296\t1", line_kind::unreadable, "", 0, 0},
    {"SizeBeyond64Bits", "2026-12-12 21:51:17\tx\t1\t18446744073709551616", line_kind::unreadable, "", 0, 0},
    {"TwoTicksRunTogether", "2026-12-12 21:51:17\tx\t1\t22026-12-12 21:51:18\tx\t1\t2", line_kind::unreadable, "", 0,
     0},
};

INSTANTIATE_TEST_SUITE_P(LogReader, LogLines, testing::ValuesIn(LINE_CASES),
                         [](const testing::TestParamInfo<line_case>& info) { return info.param.title; });

TEST(LogReader, CountsLocalTimeAsCalendarSecondsAcrossMonthsLeapDaysAndLeapSeconds) {
    log_record first{}, second{};
    ASSERT_EQ(parse_log_line("2024-02-28 23:59:59\tx\t1\t1", first), line_kind::record);
    ASSERT_EQ(parse_log_line("2024-03-01 00:00:00\tx\t1\t1", second), line_kind::record);
    EXPECT_EQ(second.local_seconds - first.local_seconds, 86400 + 1);
    log_record epoch{};
    ASSERT_EQ(parse_log_line("1970-01-01 00:00:00\tx\t1\t1", epoch), line_kind::record);
    EXPECT_EQ(epoch.local_seconds, 0);
    log_record before_leap{}, leap{};
    ASSERT_EQ(parse_log_line("2016-12-31 23:59:59\tx\t1\t1", before_leap), line_kind::record);
    ASSERT_EQ(parse_log_line("2016-12-31 23:59:60\tx\t1\t1", leap), line_kind::record);
    EXPECT_EQ(leap.local_seconds - before_leap.local_seconds, 1);
    char text[32];
    format_local_seconds(second.local_seconds, "%Y-%m-%d %H:%M:%S", text, sizeof text);
    EXPECT_STREQ(text, "2024-03-01 00:00:00");
}

// Each test writes its log in a scratch folder of its own.
class ReadLogFile : public testing::Test {
protected:
    // A folder of its own, on Windows too: other runs may share the machine.
    void SetUp() override {
        folder =
            (std::filesystem::temp_directory_path() / ("kelda-log-reader-" + std::to_string(std::random_device{}())))
                .string();
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        path = folder + "/kelda.log";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    // The kinds of the lines handed on, "h" a header and "r" a record.
    bool read(std::string& kinds) {
        kinds.clear();
        records.clear();
        return read_log_file(
            path,
            [&](line_kind kind, const log_record& record) {
                kinds += kind == line_kind::header ? "h" : "r";
                if (kind == line_kind::record)
                    records.push_back(record);
            },
            reading);
    }

    std::string folder;
    std::string path;
    std::vector<log_record> records;
    log_reading reading;
};

// Two runs, one a block of each format, a line that is not a log line, and
// a last line cut off by a failed write.
TEST_F(ReadLogFile, HandsOnEveryBlockInOrderAndCountsWhatItCannotRead) {
    write("KELDA 1.0  - Log File\r\n"
          "time                 process name              process id  memory size (kb)\r\n"
          "-------------------  ------------------------  ----------  ----------------\r\n"
          "2026-12-12 21:51:17  My Tool                   4242        1024\r\n"
          "garbage\r\n"
          "KELDA 1.0  log File\r\n"
          "time\tprocess name\tprocess id\tmemory size (KB)\r\n"
          "2026-12-12 22:00:00\tMy Tool\t4243\t2048\n"
          "2026-12-12 22:00:20\tMy Tool\t42");
    std::string kinds;
    ASSERT_TRUE(read(kinds));
    EXPECT_EQ(kinds, "hhhrhhr");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].pid, 4242u);
    EXPECT_EQ(records[1].kilobytes, 2048u);
    EXPECT_EQ(reading.unreadable_lines, 2);
    EXPECT_EQ(reading.first_unreadable_line, 5);
    EXPECT_TRUE(reading.torn_last_line);
    EXPECT_FALSE(reading.not_a_log);
    std::filesystem::remove(path);
    EXPECT_FALSE(read(kinds));
}

// A line longer than any log line is unreadable however it goes on, and
// the next line is read as usual.
TEST_F(ReadLogFile, OverlongLineIsUnreadableAndTheNextIsRead) {
    write("2026-12-12 21:51:17\tx\t1\t" + std::string(100000, '7') + "\r\n" + "2026-12-12 21:51:17\tx\t1\t" +
          std::string(LOG_LINE_SIZE, '7') + "\r\n" + "2026-12-12 21:51:18\tx\t1\t8\r\n");
    std::string kinds;
    ASSERT_TRUE(read(kinds));
    EXPECT_EQ(kinds, "r");
    EXPECT_EQ(records[0].kilobytes, 8u);
    EXPECT_EQ(reading.unreadable_lines, 2);
    EXPECT_FALSE(reading.torn_last_line);
}

struct not_a_log_case {
    const char* title;
    std::string bytes;
    bool not_a_log;
    size_t records;
};

void PrintTo(const not_a_log_case& c, std::ostream* out) {
    *out << c.title;
}

class NotALog : public ReadLogFile, public testing::WithParamInterface<not_a_log_case> {};

// Reading stops once the first megabyte held nothing of a log; a log line
// anywhere in it makes the file a log, however much garbage is around it.
TEST_P(NotALog, IsToldByItsFirstMegabyte) {
    write(GetParam().bytes);
    std::string kinds;
    ASSERT_TRUE(read(kinds));
    EXPECT_EQ(reading.not_a_log, GetParam().not_a_log);
    EXPECT_EQ(records.size(), GetParam().records);
}

const std::string LOG_LINE = "2026-12-12 21:51:17\tx\t1\t2\r\n";
const not_a_log_case NOT_A_LOG_CASES[] = {
    {"Zeros", std::string(2 * NOT_A_LOG_BYTES, '\0'), true, 0},
    {"EmptyLines", std::string(2 * NOT_A_LOG_BYTES, '\n'), true, 0},
    {"ZerosThenALogLine", std::string(2 * NOT_A_LOG_BYTES, '\0') + "\n" + LOG_LINE, true, 0},
    {"LogLineThenZeros", LOG_LINE + std::string(2 * NOT_A_LOG_BYTES, '\0'), false, 1},
    {"ZerosWithALogLineBeforeOneMegabyte",
     std::string(NOT_A_LOG_BYTES / 2, '\0') + "\n" + LOG_LINE + std::string(2 * NOT_A_LOG_BYTES, '\0'), false, 1},
    {"SmallFileWithoutLogLines", "just some text\n", false, 0},
};

INSTANTIATE_TEST_SUITE_P(LogReader, NotALog, testing::ValuesIn(NOT_A_LOG_CASES),
                         [](const testing::TestParamInfo<not_a_log_case>& info) { return info.param.title; });

TEST(LogReader, FormatsLocalTimesFromYearZeroToYear9999) {
    char text[32];
    for (const char* time :
         {"0000-01-01 00:00:00", "1969-12-31 23:59:59", "2038-01-19 03:14:08", "9999-12-31 23:59:59"}) {
        log_record record{};
        ASSERT_EQ(parse_log_line(std::string(time) + "\tx\t1\t1", record), line_kind::record) << time;
        format_local_seconds(record.local_seconds, "%Y-%m-%d %H:%M:%S", text, sizeof text);
        EXPECT_STREQ(text, time);
    }
}

}  // namespace
