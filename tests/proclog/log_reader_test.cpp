#include "proclog/log_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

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

// Lines of every format and of many lengths, the longest CSV line among
// them (a name of 259 quotes, each doubled), read back whole wherever one
// read of the file ends and the next begins.
TEST_F(ReadLogFile, ReadsEveryLineWhateverItsLengthAndWhereverAReadEnds) {
    const int LINES = 60000;
    const std::string longest_name(PROCESS_NAME_SIZE - 1, '"');
    std::string bytes = "time,name,pid,working_set_kb,private_kb\r\n";
    std::vector<std::string> names;
    for (int k = 0; k < LINES; ++k) {
        const std::string name = k % 1000 == 0 ? longest_name : std::string(k % 40, 'a' + k % 26);
        names.push_back(name);
        if (k % 3 == 0) {
            std::string quoted = "\"";
            for (const char c : name)
                quoted += c == '"' ? "\"\"" : std::string(1, c);
            bytes += "2026-12-13T14:02:05+01:00," + quoted + "\"," + std::to_string(k) + ",7,\r\n";
            continue;
        }
        process_record written{};
        written.pid = static_cast<uint32_t>(k);
        written.working_set_bytes = 7 * 1024;
        name.copy(written.name, PROCESS_NAME_SIZE - 1);
        char line[LONGEST_LOG_LINE];
        bytes.append(line, format_log_line(line, "2026-12-12 21:51:17", written,
                                           k % 3 == 1 ? log_format::table : log_format::tab_separated));
    }
    write(bytes);
    std::string kinds;
    ASSERT_TRUE(read(kinds));
    EXPECT_EQ(reading.unreadable_lines, 0);
    std::vector<std::string> read_names;
    size_t in_place = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        read_names.push_back(records[k].name);
        in_place += records[k].pid == k && records[k].kilobytes == 7 ? 1 : 0;
    }
    // The table pads a name shorter than its column, and would read blanks
    // back as padding; these names have none.
    EXPECT_EQ(read_names, names);
    EXPECT_EQ(in_place, static_cast<size_t>(LINES));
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
    {"ZerosToOneMegabyteThenALogLine", std::string(NOT_A_LOG_BYTES - 1, '\0') + "\n" + LOG_LINE, true, 0},
    {"LogLineThenZeros", LOG_LINE + std::string(2 * NOT_A_LOG_BYTES, '\0'), false, 1},
    {"ZerosWithALogLineBeforeOneMegabyte",
     std::string(NOT_A_LOG_BYTES / 2, '\0') + "\n" + LOG_LINE + std::string(2 * NOT_A_LOG_BYTES, '\0'), false, 1},
    {"SmallFileWithoutLogLines", "just some text\n", false, 0},
};

INSTANTIATE_TEST_SUITE_P(LogReader, NotALog, testing::ValuesIn(NOT_A_LOG_CASES),
                         [](const testing::TestParamInfo<not_a_log_case>& info) { return info.param.title; });

}  // namespace
