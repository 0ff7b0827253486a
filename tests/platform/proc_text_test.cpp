/*
 * Checks the Linux backend's text parsers on fixed strings, with no files involved. They cover
 * meminfo totals and the load worked out from them, statm page counts, status sizes,
 * process-folder names, program names from exe links and comm, and maps lines. Each parser is a
 * plain function that takes text and output pointers. Each table pairs an input with whether it
 * should parse and the values expected. The outputs start at 7 so that a failing parse which still
 * wrote them is caught. The name helpers share the removed-file mark, and copy_name cuts a name
 * into the caller's buffer.
 */
#include "platform/linux/proc_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One meminfo text and its expected result. total_kb and available_kb are compared only when
// parses is true.
struct meminfo_case {
    const char* title;
    const char* text;
    bool parses;
    uint64_t total_kb;
    uint64_t available_kb;
};

// gtest prints the short title in failure messages instead of the whole text.
void PrintTo(const meminfo_case& c, std::ostream* os) {
    *os << c.title;
}

class MeminfoParse : public ::testing::TestWithParam<meminfo_case> {};

TEST_P(MeminfoParse, ReadsTotalAndAvailableOrRefuses) {
    const meminfo_case& c = GetParam();
    // 7 is a value no failing case expects, so a parser that writes its outputs and then fails is
    // caught.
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

// The overflow pair brackets the limit. 18014398509481983 kB times 1024 is 2^64 - 1024, which
// fits. One more kB gives exactly 2^64, one past UINT64_MAX, so it is refused. A zero total is
// refused even when both fields are present. A key counts only at a line start and with its colon
// right after it, and the first of two equal keys is the one used.
const meminfo_case MEMINFO_CASES[] = {
    {"kernel layout", "MemTotal:       24683520 kB\nMemFree:        23980000 kB\nMemAvailable:   24309000 kB\n", true,
     24683520, 24309000},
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
    {"largest that fits in bytes", "MemTotal: 18014398509481983 kB\nMemAvailable: 1 kB\n", true, 18014398509481983ull,
     1},
    {"key not at a line start", "xMemTotal: 100 kB\nMemAvailable: 1 kB\n", false, 0, 0},
    {"empty text", "", false, 0, 0},
};

// Test names may hold only letters, digits and underscores, so every other character of the title
// becomes '_'. For example, "MemTotal zero" becomes MemTotal_zero.
INSTANTIATE_TEST_SUITE_P(Texts, MeminfoParse, ::testing::ValuesIn(MEMINFO_CASES), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.title; *p; ++p)
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

struct load_case {
    uint64_t total_kb;
    uint64_t available_kb;
    // The expected load as a whole percent of memory in use.
    DWORD load;
};

void PrintTo(const load_case& c, std::ostream* os) {
    *os << c.available_kb << " of " << c.total_kb << " kB available";
}

class MemoryLoad : public ::testing::TestWithParam<load_case> {};

// The load is the used share, total less available, over total, rounded half up and never below 0.
TEST_P(MemoryLoad, IsUsedShareRoundedAndClamped) {
    EXPECT_EQ(memory_load_from(GetParam().total_kb, GetParam().available_kb), GetParam().load);
}

// {3, 2}: 1 of 3 is used, which is 33.3%, giving 33. {3, 1}: 66.7% gives 67. The last row takes
// the largest kB total whose product with 1024 still fits in 64 bits; with nothing available it
// gives 100.
INSTANTIATE_TEST_SUITE_P(Values, MemoryLoad,
                         ::testing::ValuesIn(std::vector<load_case>{
                             {100, 100, 0},
                             {100, 0, 100},
                             {1000, 505, 50},  // 49.5 rounds up
                             {1000, 506, 49},  // 49.4 rounds down
                             {3, 2, 33},
                             {3, 1, 67},
                             {100, 150, 0},  // more available than total: never negative
                             {UINT64_MAX / 1024, 0, 100},
                         }));

struct statm_case {
    const char* text;
    bool parses;
    uint64_t size_pages;
    uint64_t resident_pages;
};

void PrintTo(const statm_case& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StatmParse : public ::testing::TestWithParam<statm_case> {};

// Only the first two numbers are read, size and resident pages, and they must be separated by
// single spaces.
TEST_P(StatmParse, ReadsTheFirstTwoFields) {
    uint64_t size = 7;
    uint64_t pages = 7;
    ASSERT_EQ(parse_statm(GetParam().text, &size, &pages), GetParam().parses) << GetParam().text;
    if (GetParam().parses) {
        EXPECT_EQ(size, GetParam().size_pages);
        EXPECT_EQ(pages, GetParam().resident_pages);
    } else {
        EXPECT_EQ(size, 7u) << "outputs are left alone on failure";
        EXPECT_EQ(pages, 7u);
    }
}

// 4294967296 in the second field shows that counts wider than 32 bits are kept. UINT64_MAX itself
// parses, and one more is refused. A double space, a lone field or a non-digit first field fails,
// so the layout is matched strictly.
INSTANTIATE_TEST_SUITE_P(Texts, StatmParse,
                         ::testing::ValuesIn(std::vector<statm_case>{
                             {"2166 520 453 5 0 111 0\n", true, 2166, 520},
                             {"0 0 0 0 0 0 0\n", true, 0, 0},  // a kernel thread or a zombie
                             {"5 4294967296 0 0 0 0 0\n", true, 5, 4294967296ull},
                             {"1 18446744073709551615 0\n", true, 1, UINT64_MAX},
                             {"1 18446744073709551616 0\n", false, 0, 0},
                             {"2166\n", false, 0, 0},
                             {"2166  520 0\n", false, 0, 0},
                             {"x 520 0\n", false, 0, 0},
                             {"", false, 0, 0},
                         }));

struct status_case {
    const char* title;
    const char* text;
    bool parses;
    uint64_t resident_kb;
    uint64_t private_kb;
};

void PrintTo(const status_case& c, std::ostream* os) {
    *os << c.title;
}

class StatusMemoryParse : public ::testing::TestWithParam<status_case> {};

// Unlike the other suites, both outputs are checked every time: the expected value on success, and
// the 7 left alone on failure.
TEST_P(StatusMemoryParse, ReadsTheResidentAndThePrivateSizes) {
    uint64_t resident = 7;
    uint64_t private_kb = 7;
    ASSERT_EQ(parse_status_memory(GetParam().text, &resident, &private_kb), GetParam().parses);
    EXPECT_EQ(resident, GetParam().parses ? GetParam().resident_kb : 7u);
    EXPECT_EQ(private_kb, GetParam().parses ? GetParam().private_kb : 7u);
}

// KernelLayout worked through: resident is VmRSS, 1748, and private is RssAnon plus VmSwap, 112 +
// 40 = 152. A Name line that looks like a key is not read as one. A missing VmSwap line fails. In
// the overflow row, 18014398509481983 + 1 kB is 2^54 kB, which would be 2^64 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, StatusMemoryParse,
    ::testing::ValuesIn(std::vector<status_case>{
        {"KernelLayout",
         "Name:\tcat\nVmPeak:\t    3060 kB\nVmHWM:\t    1748 kB\nVmRSS:\t    1748 kB\nRssAnon:\t     112 kB\n"
         "RssFile:\t    1636 kB\nRssShmem:\t       0 kB\nVmSwap:\t      40 kB\nThreads:\t1\n",
         true, 1748, 152},
        {"NameThatLooksLikeAKey", "Name:\tVmRSS: 9 kB\nVmRSS:\t10 kB\nRssAnon:\t4 kB\nVmSwap:\t0 kB\n", true, 10, 4},
        {"KernelThreadHasNoMemoryLines", "Name:\tkworker/0:1\nState:\tI (idle)\nThreads:\t1\n", false, 0, 0},
        {"NoSwapLine", "VmRSS:\t10 kB\nRssAnon:\t4 kB\n", false, 0, 0},
        {"BytesWouldOverflow64Bits", "VmRSS:\t10 kB\nRssAnon:\t18014398509481983 kB\nVmSwap:\t1 kB\n", false, 0, 0},
    }),
    [](const auto& info) { return std::string(info.param.title); });

struct pid_case {
    const char* name;
    bool is_pid;
    DWORD pid;
};

void PrintTo(const pid_case& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class PidName : public ::testing::TestWithParam<pid_case> {};

// Only plain decimal digits that fit a DWORD are taken as a process id, with no leading zero and
// not zero itself.
TEST_P(PidName, OnlyPlainDecimalNamesAreProcesses) {
    DWORD pid = 0;
    ASSERT_EQ(parse_pid(GetParam().name, &pid), GetParam().is_pid) << GetParam().name;
    if (GetParam().is_pid) {
        EXPECT_EQ(pid, GetParam().pid);
    }
}

// 4294967295, the largest DWORD, passes, while 4294967296 overflows and fails. "007" and "0" fail,
// so each pid has exactly one spelling.
INSTANTIATE_TEST_SUITE_P(Names, PidName,
                         ::testing::ValuesIn(std::vector<pid_case>{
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

// target is the text the exe link reads. file_deleted says whether the file is reported gone, and
// only then may the mark be stripped.
struct link_case {
    std::string target;
    bool file_deleted;
    std::string name;
};

void PrintTo(const link_case& c, std::ostream* os) {
    *os << '"' << c.target << '"' << (c.file_deleted ? " of a removed file" : "");
}

class LinkName : public ::testing::TestWithParam<link_case> {};

TEST_P(LinkName, IsTheLastComponentWithoutTheMarkOfARemovedFile) {
    // length starts at 99, so a call that does not set it gives a wrong string.
    size_t length = 99;
    const char* name =
        program_name_from_link(GetParam().target.data(), GetParam().target.size(), GetParam().file_deleted, &length);
    // The result is a pointer and a length rather than a terminated string, so it is compared
    // through std::string(name, length).
    EXPECT_EQ(std::string(name, length), GetParam().name) << GetParam().target;
}

// The mark is stripped only when file_deleted is true, and only once from the end: "a (deleted)
// (deleted)" keeps one. "/" gives an empty name, and so does "/tmp/ (deleted)" once its mark is
// gone.
INSTANTIATE_TEST_SUITE_P(Targets, LinkName,
                         ::testing::ValuesIn(std::vector<link_case>{
                             {"/usr/bin/sleep", false, "sleep"},
                             {"/opt/My Tool/My Tool.exe", false, "My Tool.exe"},
                             {"/usr/bin/gone (deleted)", true, "gone"},
                             {"/usr/bin/kept (deleted)", false, "kept (deleted)"},     // a file really named so
                             {"/usr/bin/a (deleted) (deleted)", true, "a (deleted)"},  // only the kernel's one mark
                             {"/usr/bin/(deleted)", true, "(deleted)"},
                             {"/usr/bin/sleep", true, "sleep"},
                             {"relative", false, "relative"},
                             {"/", false, ""},
                             {"/tmp/ (deleted)", true, ""},
                         }));

// The mark is the 10 bytes " (deleted)" ending exactly at the given length. It does not count
// without its leading space, with a byte after it, or when the length stops one byte short.
TEST(DeletedMark, IsTheKernelsSuffixOnly) {
    EXPECT_TRUE(has_deleted_mark("/a (deleted)", 12));
    EXPECT_TRUE(has_deleted_mark(" (deleted)", 10));
    EXPECT_FALSE(has_deleted_mark("(deleted)", 9));
    EXPECT_FALSE(has_deleted_mark("/a (deleted)x", 13));
    EXPECT_FALSE(has_deleted_mark("/a (deleted)", 11)) << "only the given length counts";
}

// Each pid, from 0 up to the DWORD maximum, is written as its decimal digits and a slash with a
// terminator. The returned size leaves out the terminator.
TEST(PidPrefix, IsTheDecimalIdAndASlash) {
    for (DWORD pid : {0u, 1u, 9u, 10u, 300u, 4194304u, 4294967295u}) {
        char out[PID_PREFIX_SIZE];
        // The buffer starts full of 'z', so a missing terminator makes the string compare fail.
        memset(out, 'z', sizeof out);
        const std::string expected = std::to_string(pid) + "/";
        EXPECT_EQ(format_pid_prefix(pid, out), expected.size());
        EXPECT_STREQ(out, expected.c_str());
    }
}

struct maps_case {
    const char* title;
    std::string line;
    bool parses;
    uint64_t inode;
    std::string path;
};

void PrintTo(const maps_case& c, std::ostream* os) {
    *os << c.title;
}

class MapsLine : public ::testing::TestWithParam<maps_case> {};

// The inode is the fifth field. The path is whatever follows the spaces after it, to the end of
// the given length.
TEST_P(MapsLine, GivesInodeAndPath) {
    uint64_t inode = 0;
    const char* path = nullptr;
    size_t length = 0;
    ASSERT_EQ(parse_maps_line(GetParam().line.data(), GetParam().line.size(), &inode, &path, &length),
              GetParam().parses);
    if (GetParam().parses) {
        EXPECT_EQ(inode, GetParam().inode);
        EXPECT_EQ(std::string(path, length), GetParam().path);
    }
}

// A path keeps its inner spaces and a trailing " (deleted)" as they stand. An anonymous mapping
// gives inode 0 and an empty path, with or without a trailing space. A line that ends where the
// inode should be fails.
INSTANTIATE_TEST_SUITE_P(Lines, MapsLine,
                         ::testing::ValuesIn(std::vector<maps_case>{
                             {"program",
                              "55d0c6a00000-55d0c6a02000 r--p 00000000 fe:01 1835087                    /usr/bin/sleep",
                              true, 1835087, "/usr/bin/sleep"},
                             {"path with spaces", "7f00-7f01 r-xp 00001000 08:02 42 /opt/My Tool (deleted)", true, 42,
                              "/opt/My Tool (deleted)"},
                             {"anonymous", "7ffd5000-7ffd6000 rw-p 00000000 00:00 0 ", true, 0, ""},
                             {"no path field", "7ffd5000-7ffd6000 rw-p 00000000 00:00 0", true, 0, ""},
                             {"inode missing", "7ffd5000-7ffd6000 rw-p 00000000 00:00 ", false, 0, ""},
                             {"too few fields", "7ffd5000-7ffd6000 rw-p", false, 0, ""},
                             {"inode overflows", "1-2 r--p 0 0:0 18446744073709551616 /x", false, 0, ""},
                             {"empty", "", false, 0, ""},
                         }));

// The returned length drops at most one trailing line feed: "a\n\n" of length 3 gives 2.
TEST(CommName, DropsOnlyTheTrailingLineFeed) {
    EXPECT_EQ(program_name_from_comm("kthreadd\n", 9), 8u);
    EXPECT_EQ(program_name_from_comm("no feed", 7), 7u);
    EXPECT_EQ(program_name_from_comm("\n", 1), 0u);
    EXPECT_EQ(program_name_from_comm("a\n\n", 3), 2u);
}

// copy_name copies the bytes as they are, including control and high bytes. It keeps room for a
// terminator and returns the number of bytes copied.
TEST(CopyName, KeepsEveryByteAndCutsWithTerminator) {
    char out[8];
    memset(out, 'z', sizeof out);
    const char name[] = "a\tb\x7f"
                        "c\x1f\xe9\n";
    EXPECT_EQ(copy_name(name, sizeof name - 1, out, sizeof out), 7u);
    EXPECT_STREQ(out, "a\tb\x7f"
                      "c\x1f\xe9")
        << "a name is matched as the system spells it";

    memset(out, 'z', sizeof out);
    // A size of 4 holds 3 bytes plus the terminator, giving "My ", and out[4] stays untouched.
    EXPECT_EQ(copy_name("My Tool.exe", 11, out, 4), 3u);
    EXPECT_STREQ(out, "My ");
    EXPECT_EQ(out[4], 'z') << "nothing written past the given size";

    // A size of 1 leaves room for the terminator only. A size of 0 writes nothing at all.
    EXPECT_EQ(copy_name("x", 1, out, 1), 0u);
    EXPECT_STREQ(out, "");
    out[0] = 'z';
    EXPECT_EQ(copy_name("x", 1, out, 0), 0u);
    EXPECT_EQ(out[0], 'z');
}

}  // namespace
