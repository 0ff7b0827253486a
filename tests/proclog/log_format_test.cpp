// A log line formed and read back, in both formats, with its time stamp.
#include "proclog/log_format.h"

#include "proclog/log_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>

namespace {

// A line fed to parse_log_line and what it must yield. The fields after kind are compared only
// when kind is record, because the test returns early otherwise. Rows of any other kind leave
// those fields empty and zero.
struct line_case {
    const char* title;
    std::string line;
    line_kind kind;
    const char* name;
    uint32_t pid;
    uint64_t kilobytes;
    // A CSV line's alone.
    std::optional<uint64_t> private_kilobytes = std::nullopt;
    // Only a CSV time carries an offset, for example +01:00 gives 3600 and -09:30 gives -34200.
    // Table and tab lines leave it nullopt.
    std::optional<int> utc_offset_seconds = std::nullopt;
};

// Google Test finds this PrintTo by argument-dependent lookup and prints only the title in failure
// messages, not the whole line.
void PrintTo(const line_case& c, std::ostream* out) {
    *out << c.title;
}

class LogLines : public testing::TestWithParam<line_case> {};

// The kind comes from the line's shape alone: fixed table columns, tab fields, five CSV fields,
// known header text, or none of these.
TEST_P(LogLines, AreReadByTheirOwnShape) {
    log_record record{};
    // ASSERT stops the case on a wrong kind, so no fields of an unfilled record are compared.
    ASSERT_EQ(parse_log_line(GetParam().line, record), GetParam().kind);
    if (GetParam().kind != line_kind::record)
        return;
    EXPECT_EQ(record.name, GetParam().name);
    EXPECT_EQ(record.pid, GetParam().pid);
    EXPECT_EQ(record.kilobytes, GetParam().kilobytes);
    EXPECT_EQ(record.private_kilobytes, GetParam().private_kilobytes);
    EXPECT_EQ(record.utc_offset_seconds, GetParam().utc_offset_seconds);
}

// A table line is a 19-character time, two blanks, the name padded to 24 and two blanks, the pid
// padded to 10 and two blanks, then the size. In "My Tool" plus 19 blanks, the 7 + 19 = 26 = 24 +
// 2. A pid followed by only two blanks, or a name cut short of its column, is unreadable. Pid and
// size are read up to 4294967295 and 18446744073709551615, and one more than either is unreadable.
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
    {"CsvHeader", "time,name,pid,working_set_kb,private_kb", line_kind::header, "", 0, 0},
    {"Csv", "2026-12-13T14:02:05+01:00,My Tool,4242,1024,512", line_kind::record, "My Tool", 4242, 1024, 512, 3600},
    {"CsvWestOfUtc", "2026-12-13T14:02:05-09:30,x,1,2,3", line_kind::record, "x", 1, 2, 3, -34200},
    {"CsvAtUtc", "2026-12-13T14:02:05+00:00,x,1,2,3", line_kind::record, "x", 1, 2, 3, 0},
    {"CsvWithoutPrivateMemory", "2026-12-13T14:02:05+01:00,x,1,2,", line_kind::record, "x", 1, 2, std::nullopt, 3600},
    {"CsvEmptyName", "2026-12-13T14:02:05+01:00,,1,2,3", line_kind::record, "", 1, 2, 3, 3600},
    {"CsvQuotedNameWithCommaAndQuotes", "2026-12-13T14:02:05+01:00,\"a, \"\"b\"\" c\",1,2,3", line_kind::record,
     "a, \"b\" c", 1, 2, 3, 3600},
    {"CsvNameOfQuotesAlone", "2026-12-13T14:02:05+01:00,\"\"\"\"\"\",1,2,3", line_kind::record, "\"\"", 1, 2, 3, 3600},
    {"CsvEveryFieldQuoted", "2026-12-13T14:02:05+01:00,\"x\",\"1\",\"2\",\"\"", line_kind::record, "x", 1, 2,
     std::nullopt, 3600},
    {"CsvNameWithBlanksKept", "2026-12-13T14:02:05+01:00, x  ,1,2,3", line_kind::record, " x  ", 1, 2, 3, 3600},
    {"CsvQuoteLeftOpen", "2026-12-13T14:02:05+01:00,\"x,1,2,3", line_kind::unreadable, "", 0, 0},
    {"CsvQuoteInABareField", "2026-12-13T14:02:05+01:00,x\"y,1,2,3", line_kind::unreadable, "", 0, 0},
    {"CsvTextAfterTheClosingQuote", "2026-12-13T14:02:05+01:00,\"x\"y,1,2,3", line_kind::unreadable, "", 0, 0},
    {"CsvFourFields", "2026-12-13T14:02:05+01:00,x,1,2", line_kind::unreadable, "", 0, 0},
    {"CsvSixFields", "2026-12-13T14:02:05+01:00,x,1,2,3,", line_kind::unreadable, "", 0, 0},
    {"CsvTimeWithoutOffset", "2026-12-13T14:02:05,x,1,2,3", line_kind::unreadable, "", 0, 0},
    {"CsvTimeWithBlankForT", "2026-12-13 14:02:05+01:00,x,1,2,3", line_kind::unreadable, "", 0, 0},
    {"CsvOffsetOfADay", "2026-12-13T14:02:05+24:00,x,1,2,3", line_kind::unreadable, "", 0, 0},
    {"CsvSignedPrivateMemory", "2026-12-13T14:02:05+01:00,x,1,2,-3", line_kind::unreadable, "", 0, 0},
    {"CsvEmptyWorkingSet", "2026-12-13T14:02:05+01:00,x,1,,3", line_kind::unreadable, "", 0, 0},
    {"CsvPrivateMemoryBeyond64Bits", "2026-12-13T14:02:05+01:00,x,1,2,18446744073709551616", line_kind::unreadable, "",
     0, 0},
};

// The test name comes from each title, so titles must be unique and made only of letters, digits
// and underscores, as Google Test requires.
INSTANTIATE_TEST_SUITE_P(LogFormat, LogLines, testing::ValuesIn(LINE_CASES),
                         [](const testing::TestParamInfo<line_case>& info) { return info.param.title; });

// 2024 is a leap year, so from 2024-02-28 23:59:59 to 2024-03-01 00:00:00 the count passes all of
// 29 February: 86400 seconds plus the one second to midnight. The epoch counts as 0, and 23:59:60
// counts as one second after 23:59:59. Formatting the count again gives back the text it was
// parsed from.
TEST(LogFormat, CountsLocalTimeAsCalendarSecondsAcrossMonthsLeapDaysAndLeapSeconds) {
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
    // format_local_seconds turns a count back into text with a strftime-style format, within the
    // given buffer size.
    char text[32];
    format_local_seconds(second.local_seconds, "%Y-%m-%d %H:%M:%S", text, sizeof text);
    EXPECT_STREQ(text, "2024-03-01 00:00:00");
}

// A CSV line's time is the local time it shows; its offset says how far
// that is from UTC.
TEST(LogFormat, CountsACsvLinesTimeAsTheLocalTimeItShows) {
    // The same wall-clock time in a tab line and in a CSV line gives the same local_seconds. The
    // CSV offset is kept apart, +02:00 giving 7200, and the tab line has none.
    log_record tab{}, csv{};
    ASSERT_EQ(parse_log_line("2026-03-29 03:00:01\tx\t1\t1", tab), line_kind::record);
    ASSERT_EQ(parse_log_line("2026-03-29T03:00:01+02:00,x,1,1,1", csv), line_kind::record);
    EXPECT_EQ(csv.local_seconds, tab.local_seconds);
    EXPECT_EQ(csv.utc_offset_seconds, 7200);
    EXPECT_FALSE(tab.utc_offset_seconds);
}

// What a writer forms, a reader reads back, in either format: the name as
// the line shows it, the process id and the size in kilobytes.
struct round_trip_case {
    const char* title;
    std::string name;
    uint32_t pid;
    // This is read back in whole kilobytes by integer division, so 1023 bytes gives 0 and 5000
    // gives 4.
    uint64_t working_set_bytes;
    std::string shown_name;
    // The table pads a short name to its column, so it cannot keep blanks
    // at its end; null where it reads back as shown_name.
    const char* table_name;
};

void PrintTo(const round_trip_case& c, std::ostream* out) {
    *out << c.title;
}

class RoundTrip : public testing::TestWithParam<std::tuple<log_format, round_trip_case>> {};

TEST_P(RoundTrip, ReadsBackWhatTheWriterFormed) {
    const auto& [format, c] = GetParam();
    process_record written{};
    written.pid = c.pid;
    written.working_set_bytes = c.working_set_bytes;
    // std::string::copy writes no terminator. The value-initialized record supplies zeros after
    // the copied bytes, and copying at most PROCESS_NAME_SIZE - 1 bytes keeps at least one of
    // them.
    c.name.copy(written.name, PROCESS_NAME_SIZE - 1);
    char line[LONGEST_LOG_LINE];
    // format_log_line returns the length of a line that ends in "\r\n", so length - 2 drops that
    // ending before the line is parsed.
    const size_t length = format_log_line(line, "2026-12-12 21:51:17", written, format);
    // This guard keeps length - 2 from wrapping around on a short result.
    ASSERT_GE(length, 2u);
    log_record read{};
    ASSERT_EQ(parse_log_line(std::string(line, length - 2), read), line_kind::record) << line;
    // A short table name is padded to its column, so trailing blanks read back as padding: "ab  "
    // comes back as "ab". Names of the column width or longer are not padded and come back as
    // written.
    const bool padded = format == log_format::table && c.table_name != nullptr;
    EXPECT_EQ(read.name, padded ? c.table_name : c.shown_name);
    EXPECT_EQ(read.pid, c.pid);
    // UINT64_MAX bytes divided by 1024 gives 18014398509481983.
    EXPECT_EQ(read.kilobytes, c.working_set_bytes / 1024);
}

const round_trip_case ROUND_TRIP_CASES[] = {
    {"PlainName", "calc.exe", 300, 1 << 20, "calc.exe", nullptr},
    {"EmptyName", "", 1, 0, "", nullptr},
    {"NameOfExactlyTheColumn", "abcdefghijklmnopqrst.exe", 7, 4096, "abcdefghijklmnopqrst.exe", nullptr},
    {"LongNameWithGapsAndDigits", "my app  2  7 with a long name", 42, 5000, "my app  2  7 with a long name", nullptr},
    {"ShortNameEndingInBlanks", "ab  ", 9, 2048, "ab  ", "ab"},
    {"ControlBytesShownAsQuestionMarks", "bell\a\tx\x7f", 5, 1023, "bell??x?", nullptr},
    {"LongestNameLargestIdAndSize", std::string(PROCESS_NAME_SIZE - 1, 'n'), UINT32_MAX, UINT64_MAX,
     std::string(PROCESS_NAME_SIZE - 1, 'n'), nullptr},
};

// Combine runs every case in both the table and the tab format. The format's word is put before
// the case title to keep the names unique.
INSTANTIATE_TEST_SUITE_P(LogFormat, RoundTrip,
                         testing::Combine(testing::Values(log_format::table, log_format::tab_separated),
                                          testing::ValuesIn(ROUND_TRIP_CASES)),
                         [](const testing::TestParamInfo<RoundTrip::ParamType>& info) {
                             return std::string(std::get<0>(info.param) == log_format::table ? "Table" : "Tab") +
                                    std::get<1>(info.param).title;
                         });

// A comma-separated line as RFC 4180 reads it: a name with a comma or a
// quote in quotes, each quote inside doubled, so no name adds a field.
struct csv_case {
    const char* title;
    std::string name;
    uint32_t pid;
    uint64_t working_set_bytes;
    uint64_t private_bytes;
    std::string line;
};

void PrintTo(const csv_case& c, std::ostream* out) {
    *out << c.title;
}

class CsvLines : public testing::TestWithParam<csv_case> {};

// The whole line is compared byte for byte, ending "\r\n" included. Sizes go from bytes to
// kilobytes as in the other formats.
TEST_P(CsvLines, QuoteWhatWouldSplitAField) {
    process_record record{};
    record.pid = GetParam().pid;
    record.working_set_bytes = GetParam().working_set_bytes;
    record.private_bytes = GetParam().private_bytes;
    GetParam().name.copy(record.name, PROCESS_NAME_SIZE - 1);
    char line[LONGEST_LOG_LINE];
    const size_t length = format_log_line(line, "2026-12-13T14:02:05+01:00", record, log_format::comma_separated);
    EXPECT_EQ(std::string(line, length), "2026-12-13T14:02:05+01:00," + GetParam().line + "\r\n");
}

// 2 << 20 bytes is 2048 KB and 1 << 20 is 1024. 1023 bytes rounds down to 0. Blanks and control
// bytes need no quotes, and control bytes become '?'. A name of N quotes is written as an opening
// quote, 2N quotes and a closing quote.
const csv_case CSV_CASES[] = {
    {"PlainName", "calc.exe", 300, 2 << 20, 1 << 20, "calc.exe,300,2048,1024"},
    {"BlanksNeedNoQuotes", " my tool ", 7, 1023, 0, " my tool ,7,0,0"},
    {"Comma", "a,b", 7, 4096, 2048, "\"a,b\",7,4,2"},
    {"Quotes", "say \"hi\"", 7, 0, 0, "\"say \"\"hi\"\"\",7,0,0"},
    {"ControlBytesShownAsQuestionMarks", "a\r\nb\t", 7, 0, 0, "a??b?,7,0,0"},
    {"LongestNameOfQuotesLargestFigures", std::string(PROCESS_NAME_SIZE - 1, '"'), UINT32_MAX, UINT64_MAX, UINT64_MAX,
     "\"" + std::string(2 * (PROCESS_NAME_SIZE - 1), '"') + "\",4294967295,18014398509481983,18014398509481983"},
};

// Each CSV case is named by its title alone, as in the line cases.
INSTANTIATE_TEST_SUITE_P(LogFormat, CsvLines, testing::ValuesIn(CSV_CASES),
                         [](const testing::TestParamInfo<csv_case>& info) { return info.param.title; });

// Both ways of showing a time: through strftime's format, and the log's
// own time stamp with its digits written by hand.
TEST(LogFormat, FormatsLocalTimesFromYearZeroToYear9999) {
    // text holds strftime's output. stamp holds the log's own time stamp, which is written digit
    // by digit.
    char text[32];
    char stamp[TIMESTAMP_SIZE];
    // The times cover year 0000, a year with a leading zero, one second before the epoch, a leap
    // day, and 2038-01-19 03:14:08, one second past the largest signed 32-bit time_t. 9999-12-31
    // closes the range.
    for (const char* time : {"0000-01-01 00:00:00", "0999-02-28 09:05:07", "1969-12-31 23:59:59", "2024-02-29 12:00:00",
                             "2038-01-19 03:14:08", "9999-12-31 23:59:59"}) {
        log_record record{};
        ASSERT_EQ(parse_log_line(std::string(time) + "\tx\t1\t1", record), line_kind::record) << time;
        // Both ways of formatting must give back exactly the text that was parsed.
        format_local_seconds(record.local_seconds, "%Y-%m-%d %H:%M:%S", text, sizeof text);
        EXPECT_STREQ(text, time);
        format_local_timestamp(record.local_seconds, stamp);
        EXPECT_STREQ(stamp, time);
    }
}

}  // namespace
