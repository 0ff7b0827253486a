// A log that ends in a piece of a line, whatever left it there (a write that
// got in half-way and could not be taken back, here or in another program):
// nothing is glued onto the piece; it is ended first, so that every later
// line is whole. On every system.
#include "proclog/log_file.h"

#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const char OTHER_TOOLS_LINE[] = "written by another tool\n";
const char PIECE[] = "2026-05-04 12:00:00  calc.exe                  30";
const size_t HEADER_PIECE_BYTES = 15;

struct tail_case {
    const char* name;
    std::string earlier;   // what the file holds when the run begins
    const char* ended_by;  // what the tick puts before its header
};

void PrintTo(const tail_case& tail, std::ostream* out) {
    *out << tail.name;
}

const tail_case TAILS[] = {
    {"EndsInCrLf",
     std::string(TABLE_HEADER_BYTES) + "2026-05-04 12:00:00  calc.exe                  300         1024\r\n", ""},
    {"EndsInLf", OTHER_TOOLS_LINE, ""},
    {"EndsInAPieceOfAHeader", std::string(TABLE_HEADER_BYTES, HEADER_PIECE_BYTES), "\r\n"},
    {"EndsInAPieceOfALine", std::string(TABLE_HEADER_BYTES) + PIECE, "\r\n"},
    {"EndsBetweenCrAndLf", std::string(TABLE_HEADER_BYTES) + PIECE + "\r", "\n"},
};

class LogTail : public LogTest, public testing::WithParamInterface<tail_case> {};

TEST_P(LogTail, NothingIsGluedOntoAPieceOfALine) {
    {
        std::ofstream earlier(LOG_FILE_NAME, std::ios::binary);
        earlier << GetParam().earlier;
    }
    tick(1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(file_bytes(LOG_FILE_NAME).compare(0, GetParam().earlier.size(), GetParam().earlier), 0)
        << "earlier bytes changed";
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              without_times(GetParam().earlier) + GetParam().ended_by + TABLE_HEADER_BYTES + tick_line(1));
}

INSTANTIATE_TEST_SUITE_P(Tails, LogTail, testing::ValuesIn(TAILS),
                         [](const testing::TestParamInfo<tail_case>& info) { return info.param.name; });

using LogTailLeftBehind = LogTest;

// Another program tore the tail between two ticks of this run.
TEST_F(LogTailLeftBehind, APieceAddedBetweenTicksIsEndedWithoutANewHeader) {
    tick(1);
    {
        std::ofstream other(LOG_FILE_NAME, std::ios::binary | std::ios::app);
        other << PIECE;
    }
    tick(2);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(without_times(file_bytes(LOG_FILE_NAME)),
              TABLE_HEADER_BYTES + tick_line(1) + without_times(PIECE) + "\r\n" + tick_line(2));
}

}  // namespace
