#include "platform/linux/proc_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct meminfo_case {
    const char* title;
    const char* text;
    bool parses;
    uint64_t total_kb;
    uint64_t available_kb;
};

void PrintTo(const meminfo_case& c, std::ostream* os) { *os << c.title; }

class MeminfoParse : public ::testing::TestWithParam<meminfo_case> {};

TEST_P(MeminfoParse, ReadsTotalAndAvailableOrRefuses) {
    const meminfo_case& c = GetParam();
    uint64_t total = 7;
    uint64_t available = 7;
    ASSERT_EQ(parse_meminfo(c.text, &total, &available), c.parses);
    if (c.parses) {
        EXPECT_EQ(total, c.total_kb);
        EXPECT_EQ(available, c.available_kb);
    } else {
        EXPECT_EQ(total, 7u) << "outputs are left alone on failure";
        EXPECT_EQ(available, 7u);
    }
}

const meminfo_case MEMINFO_CASES[] = {
    {"kernel layout", "MemTotal:       24683520 kB\nMemFree:        23980000 kB\nMemAvailable:   24309000 kB\n",
     true, 24683520, 24309000},
    {"fields in another order", "MemAvailable: 10 kB\nMemTotal: 40 kB\n", true, 40, 10},
    {"tab and no unit", "MemTotal:\t100\nMemAvailable:\t0\n", true, 100, 0},
    {"no line feed at the end", "MemTotal: 100 kB\nMemAvailable: 25 kB", true, 100, 25},
    {"first of two lines wins", "MemTotal: 100 kB\nMemTotal: 5 kB\nMemAvailable: 1 kB\n", true, 100, 1},
    {"similar key is not the key", "MemTotalX: 9 kB\nMemTotal: 100 kB\nMemAvailable: 1 kB\n", true, 100, 1},
    {"MemAvailable missing", "MemTotal: 100 kB\nMemFree: 50 kB\n", false, 0, 0},
    {"MemTotal missing", "MemFree: 50 kB\nMemAvailable: 50 kB\n", false, 0, 0},
    {"MemTotal zero", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", false, 0, 0},
    {"value without digits", "MemTotal: kB\nMemAvailable: 1 kB\n", false, 0, 0},
    {"negative value", "MemTotal: 100 kB\nMemAvailable: -1 kB\n", false, 0, 0},
    {"bytes would overflow 64 bits", "MemTotal: 18014398509481984 kB\nMemAvailable: 1 kB\n", false, 0, 0},
    {"largest that fits in bytes", "MemTotal: 18014398509481983 kB\nMemAvailable: 1 kB\n", true,
     18014398509481983ull, 1},
    {"key not at a line start", "xMemTotal: 100 kB\nMemAvailable: 1 kB\n", false, 0, 0},
    {"empty text", "", false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, MeminfoParse, ::testing::ValuesIn(MEMINFO_CASES),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.title; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

struct load_case {
    uint64_t total_kb;
    uint64_t available_kb;
    DWORD load;
};

void PrintTo(const load_case& c, std::ostream* os) {
    *os << c.available_kb << " of " << c.total_kb << " kB available";
}

class MemoryLoad : public ::testing::TestWithParam<load_case> {};

TEST_P(MemoryLoad, IsUsedShareRoundedAndClamped) {
    EXPECT_EQ(memory_load_from(GetParam().total_kb, GetParam().available_kb), GetParam().load);
}

INSTANTIATE_TEST_SUITE_P(Values, MemoryLoad, ::testing::ValuesIn(std::vector<load_case>{
    {100, 100, 0},
    {100, 0, 100},
    {1000, 505, 50},   // 49.5 rounds up
    {1000, 506, 49},   // 49.4 rounds down
    {3, 2, 33},
    {3, 1, 67},
    {100, 150, 0},     // more available than total: never negative
    {UINT64_MAX / 1024, 0, 100},
}));

struct statm_case {
    const char* text;
    bool parses;
    uint64_t resident_pages;
};

void PrintTo(const statm_case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StatmParse : public ::testing::TestWithParam<statm_case> {};

TEST_P(StatmParse, ReadsTheSecondField) {
    uint64_t pages = 0;
    ASSERT_EQ(parse_statm_resident(GetParam().text, &pages), GetParam().parses) << GetParam().text;
    if (GetParam().parses) {
        EXPECT_EQ(pages, GetParam().resident_pages);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StatmParse, ::testing::ValuesIn(std::vector<statm_case>{
    {"2166 520 453 5 0 111 0\n", true, 520},
    {"0 0 0 0 0 0 0\n", true, 0},            // a zombie
    {"5 4294967296 0 0 0 0 0\n", true, 4294967296ull},
    {"1 18446744073709551615 0\n", true, UINT64_MAX},
    {"1 18446744073709551616 0\n", false, 0},
    {"2166\n", false, 0},
    {"2166  520 0\n", false, 0},
    {"x 520 0\n", false, 0},
    {"", false, 0},
}));

struct pid_case {
    const char* name;
    bool is_pid;
    DWORD pid;
};

void PrintTo(const pid_case& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class PidName : public ::testing::TestWithParam<pid_case> {};

TEST_P(PidName, OnlyPlainDecimalNamesAreProcesses) {
    DWORD pid = 0;
    ASSERT_EQ(parse_pid(GetParam().name, &pid), GetParam().is_pid) << GetParam().name;
    if (GetParam().is_pid) {
        EXPECT_EQ(pid, GetParam().pid);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, PidName, ::testing::ValuesIn(std::vector<pid_case>{
    {"1", true, 1},
    {"4194304", true, 4194304},
    {"4294967295", true, 4294967295u},
    {"4294967296", false, 0},
    {"007", false, 0},
    {"0", false, 0},
    {"self", false, 0},
    {"12a", false, 0},
    {".", false, 0},
    {"", false, 0},
}));

struct link_case {
    std::string target;
    std::string name;
};

void PrintTo(const link_case& c, std::ostream* os) { *os << '"' << c.target << '"'; }

class LinkName : public ::testing::TestWithParam<link_case> {};

TEST_P(LinkName, IsTheLastComponentWithoutDeletedMark) {
    size_t length = 99;
    const char* name = program_name_from_link(GetParam().target.data(), GetParam().target.size(), &length);
    EXPECT_EQ(std::string(name, length), GetParam().name) << GetParam().target;
}

INSTANTIATE_TEST_SUITE_P(Targets, LinkName, ::testing::ValuesIn(std::vector<link_case>{
    {"/usr/bin/sleep", "sleep"},
    {"/opt/My Tool/My Tool.exe", "My Tool.exe"},
    {"/usr/bin/gone (deleted)", "gone"},
    {"/usr/bin/a (deleted) (deleted)", "a (deleted)"},  // only the kernel's one mark
    {"/usr/bin/(deleted)", "(deleted)"},
    {"relative", "relative"},
    {"/", ""},
    {"/tmp/ (deleted)", ""},
}));

TEST(CommName, DropsOnlyTheTrailingLineFeed) {
    EXPECT_EQ(program_name_from_comm("kthreadd\n", 9), 8u);
    EXPECT_EQ(program_name_from_comm("no feed", 7), 7u);
    EXPECT_EQ(program_name_from_comm("\n", 1), 0u);
    EXPECT_EQ(program_name_from_comm("a\n\n", 3), 2u);
}

TEST(PrintableName, ReplacesControlCharactersAndCutsWithTerminator) {
    char out[8];
    memset(out, 'z', sizeof out);
    const char name[] = "a\tb\x7f" "c\x1f\xe9\n";
    EXPECT_EQ(copy_printable_name(name, sizeof name - 1, out, sizeof out), 7u);
    EXPECT_STREQ(out, "a?b?c?\xe9") << "bytes from 0x80 stay as they are";

    memset(out, 'z', sizeof out);
    EXPECT_EQ(copy_printable_name("My Tool.exe", 11, out, 4), 3u);
    EXPECT_STREQ(out, "My ");
    EXPECT_EQ(out[4], 'z') << "nothing written past the given size";

    EXPECT_EQ(copy_printable_name("x", 1, out, 1), 0u);
    EXPECT_STREQ(out, "");
    out[0] = 'z';
    EXPECT_EQ(copy_printable_name("x", 1, out, 0), 0u);
    EXPECT_EQ(out[0], 'z');
}

}  // namespace
