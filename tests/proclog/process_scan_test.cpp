/*
 * Drives scan_processes over a fake process table that records each platform call it receives,
 * then turns the found records into log lines with append_log_lines and checks both the lines and
 * the calls. The fixture resets the fake before and after each test, and its scan helper runs one
 * scan into fresh records and formats them in table or tab-separated form. The tests cover which
 * processes match and in what order, what each failing call leads to, lists longer than the first
 * buffer, number widths and table columns, control bytes in names, and the local time stamp.
 */
#include "proclog/process_scan.h"

#include "platform/fake/fake_system.h"
#include "proclog/log_format.h"
#include "tests/support/time_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A working set of ONE_MB prints as 1024, since lines show whole kilobytes.
const SIZE_T ONE_MB = 1024 * 1024;

// The lines of a scan, each without its CR LF; a piece that does not end in
// CR LF fails the test.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at each CR LF: "a\r\nb\r\n" gives a and b, empty text gives no lines, and a trailing
    // "c" with no CR LF is reported and dropped.
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated line: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> fields;
    // Always yields one field more than there are tabs, so "a\tb\t" gives a, b and an empty field.
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

class ProcessScan : public testing::Test {
protected:
    // Each test starts with an empty call record and no handles left open by an earlier one.
    void SetUp() override { fake_reset(); }
    // The fake keeps its handles until it is reset.
    void TearDown() override { fake_reset(); }

    // The lines that a tick forms from the scan's records.
    std::string scan(const char* typed_name, log_format format = log_format::table) {
        // Fresh records, so the text holds this scan's lines only; scan_processes appends to
        // whatever it is given.
        std::vector<process_record> records;
        scan_processes(typed_name, records);
        std::string text;
        append_log_lines(text, records, format);
        return text;
    }
};

TEST_F(ProcessScan, TwoProcessesOfOneNameGiveTwoLinesInListOrder) {
    fake_set_processes({{300, "calc.exe", 2 * ONE_MB, FAIL_NOTHING},
                        {12, "notepad.exe", ONE_MB, FAIL_NOTHING},
                        {41, "calc.exe", 3 * ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> lines = lines_of(scan("calc.exe", log_format::tab_separated));
    ASSERT_EQ(lines.size(), 2u);
    // The time stamp field is compared with the line's own first 19 characters, as it changes from
    // run to run; 2 * ONE_MB shows as 2048 kilobytes.
    EXPECT_EQ(tab_fields(lines[0]), (std::vector<std::string>{lines[0].substr(0, 19), "calc.exe", "300", "2048"}));
    EXPECT_EQ(tab_fields(lines[1]), (std::vector<std::string>{lines[1].substr(0, 19), "calc.exe", "41", "3072"}));
}

TEST_F(ProcessScan, LineShowsThePlatformsSpelling) {
    fake_set_processes({{7, "Calc.EXE", ONE_MB, FAIL_NOTHING}, {8, "My Tool.exe", ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> calc = lines_of(scan("calc.exe", log_format::tab_separated));
    ASSERT_EQ(calc.size(), 1u);
    // The line carries the process's own spelling, not the typed one, though the match ignored
    // case and the space.
    EXPECT_EQ(tab_fields(calc[0])[1], "Calc.EXE");
    std::vector<std::string> tool = lines_of(scan("mytool.exe", log_format::tab_separated));
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_EQ(tab_fields(tool[0])[1], "My Tool.exe");
}

TEST_F(ProcessScan, AppendsToWhatIsThere) {
    fake_set_processes({{7, "calc.exe", ONE_MB, FAIL_NOTHING}});
    // One record is already there, to show that the scan adds after it rather than clearing it.
    std::vector<process_record> records(1);
    records[0].pid = 99;
    scan_processes("calc.exe", records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].pid, 99u);
    EXPECT_EQ(records[1].pid, 7u);
    EXPECT_STREQ(records[1].name, "calc.exe");
    EXPECT_EQ(records[1].working_set_bytes, ONE_MB);
}

// The recorder's several names: one pass over the list, each process with
// the same calls as for one name, in list order, and a process that matches
// two of the names recorded once.
TEST_F(ProcessScan, SeveralNamesAreFoundInOnePassInListOrder) {
    fake_set_processes({{300, "calc.exe", ONE_MB, FAIL_NOTHING},
                        {12, "notepad.exe", ONE_MB, FAIL_NOTHING},
                        {41, "My Tool.exe", ONE_MB, FAIL_NOTHING},
                        {50, "Calc.EXE", ONE_MB, FAIL_NOTHING}});
    std::vector<process_record> records;
    // CALC.exe repeats calc.exe, and pid 50 (Calc.EXE) matches both; absent.exe matches nothing.
    // Results follow the process list, so 300, 41, 50, not the order of the names.
    scan_processes(typed_names({"mytool.exe", "calc.exe", "CALC.exe", "absent.exe"}), records);
    std::vector<uint32_t> pids;
    for (const process_record& record : records)
        pids.push_back(record.pid);
    EXPECT_EQ(pids, (std::vector<uint32_t>{300, 41, 50}));
    // Each process gets one open for its name; only the matching 300, 41 and 50 get a second open
    // to read memory, and every open has its CloseHandle before the next process starts.
    const std::vector<std::string> expected_calls = {
        "EnumProcesses",           "OpenProcess 300",         "EnumProcessModules 300",   "GetModuleBaseNameA 300",
        "CloseHandle 300",         "OpenProcess 300",         "GetProcessMemoryInfo 300", "CloseHandle 300",
        "OpenProcess 12",          "EnumProcessModules 12",   "GetModuleBaseNameA 12",    "CloseHandle 12",
        "OpenProcess 41",          "EnumProcessModules 41",   "GetModuleBaseNameA 41",    "CloseHandle 41",
        "OpenProcess 41",          "GetProcessMemoryInfo 41", "CloseHandle 41",           "OpenProcess 50",
        "EnumProcessModules 50",   "GetModuleBaseNameA 50",   "CloseHandle 50",           "OpenProcess 50",
        "GetProcessMemoryInfo 50", "CloseHandle 50"};
    EXPECT_EQ(fake_calls(), expected_calls);
}

TEST_F(ProcessScan, FailedProcessListAppendsNothing) {
    fake_set_processes({{7, "calc.exe", ONE_MB, FAIL_NOTHING}});
    // With the list call failing, no process is opened at all.
    fake_set_enum_fails(true);
    std::vector<process_record> records;
    scan_processes("calc.exe", records);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(fake_calls(), std::vector<std::string>{"EnumProcesses"});
}

// A process whose name cannot be read is matched as "<unknown>", never under
// the name of the process examined before it.
class UnreadableName : public ProcessScan, public testing::WithParamInterface<fake_failure> {};

TEST_P(UnreadableName, IsUnknownAndNeverThePreviousName) {
    // Process 2 fails one of the steps that come before its name is read.
    fake_set_processes({{1, "calc.exe", ONE_MB, FAIL_NOTHING}, {2, "calc.exe", 2 * ONE_MB, GetParam()}});
    std::vector<std::string> calc = lines_of(scan("calc.exe", log_format::tab_separated));
    ASSERT_EQ(calc.size(), 1u);
    EXPECT_EQ(tab_fields(calc[0])[2], "1");

    // White space and case are dropped from the typed name, so this finds process 2 as <unknown>
    // and shows it was still measured: 2 * ONE_MB gives 2048.
    std::vector<std::string> unknown = lines_of(scan(" < UNKNOWN >", log_format::tab_separated));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(tab_fields(unknown[0]), (std::vector<std::string>{unknown[0].substr(0, 19), "<unknown>", "2", "2048"}));
}

INSTANTIATE_TEST_SUITE_P(Failures, UnreadableName, testing::Values(FAIL_FIRST_OPEN, FAIL_MODULES, FAIL_NAME));

// A matching process that cannot be opened again or measured gets no line,
// and the processes after it still get theirs.
class UnmeasurableProcess : public ProcessScan, public testing::WithParamInterface<fake_failure> {};

TEST_P(UnmeasurableProcess, IsSkippedAndTheScanGoesOn) {
    // Process 2 has its name read but fails the second open or the memory query.
    fake_set_processes({{1, "calc.exe", ONE_MB, FAIL_NOTHING},
                        {2, "calc.exe", ONE_MB, GetParam()},
                        {3, "calc.exe", ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> lines = lines_of(scan("calc.exe", log_format::tab_separated));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(tab_fields(lines[0])[2], "1");
    EXPECT_EQ(tab_fields(lines[1])[2], "3");
}

INSTANTIATE_TEST_SUITE_P(Failures, UnmeasurableProcess, testing::Values(FAIL_SECOND_OPEN, FAIL_MEMORY));

// Around the first size of the id list and far beyond it: a full list is
// asked for again, so no process goes unlogged.
class ManyProcesses : public ProcessScan, public testing::WithParamInterface<DWORD> {};

TEST_P(ManyProcesses, AllGetTheirLines) {
    const DWORD count = GetParam();
    std::vector<fake_process> table;
    for (DWORD pid = 1; pid <= count; ++pid)
        table.push_back({pid, "worker.exe", ONE_MB, FAIL_NOTHING});
    fake_set_processes(table);
    std::vector<std::string> lines = lines_of(scan("worker.exe", log_format::tab_separated));
    // One line per process in pid order; afterwards every handle the scan opened must be closed
    // again.
    ASSERT_EQ(lines.size(), count);
    for (DWORD pid = 1; pid <= count; ++pid)
        ASSERT_EQ(tab_fields(lines[pid - 1])[2], std::to_string(pid));
    EXPECT_EQ(fake_open_handles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, ManyProcesses, testing::Values(1023, 1024, 1025, 2048, 5000));

TEST_F(ProcessScan, LargestProcessIdPrintsUnsigned) {
    // The largest 32-bit value, which would show as -1 if printed as a signed number.
    fake_set_processes({{4294967295u, "calc.exe", ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> tab = lines_of(scan("calc.exe", log_format::tab_separated));
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab_fields(tab[0])[2], "4294967295");
    std::vector<std::string> table = lines_of(scan("calc.exe", log_format::table));
    ASSERT_EQ(table.size(), 1u);
    // In the table the pid column begins at 47, and this pid fills 10 of its characters.
    EXPECT_EQ(table[0].substr(47, 10), "4294967295");
}

struct size_case {
    const char* name;
    SIZE_T working_set;
    const char* kilobytes;
};

class WorkingSet : public ProcessScan, public testing::WithParamInterface<size_case> {};

// Kilobytes are whole: bytes divided by 1024, the rest dropped. 1023 gives 0; 4294967295 gives
// 4194303; SIZE_T(-1), on a 64-bit SIZE_T 2^64 - 1, gives 2^54 - 1 = 18014398509481983.
TEST_P(WorkingSet, PrintsWholeKilobytes) {
    fake_set_processes({{7, "calc.exe", GetParam().working_set, FAIL_NOTHING}});
    std::vector<std::string> tab = lines_of(scan("calc.exe", log_format::tab_separated));
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab_fields(tab[0])[3], GetParam().kilobytes);
    std::vector<std::string> table = lines_of(scan("calc.exe", log_format::table));
    ASSERT_EQ(table.size(), 1u);
    // The kilobytes column starts at 59 and is the last, so the rest of the line is the number
    // alone.
    EXPECT_EQ(table[0].substr(59), GetParam().kilobytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkingSet,
                         testing::Values(size_case{"Nothing", 0, "0"}, size_case{"JustUnderOneKilobyte", 1023, "0"},
                                         size_case{"OneKilobyte", 1024, "1"},
                                         size_case{"Largest32Bit", 4294967295u, "4194303"},
                                         size_case{"EightGigabytes", SIZE_T{8} * 1024 * 1024 * 1024, "8388608"},
                                         size_case{"Largest64Bit", SIZE_T(-1), "18014398509481983"}),
                         [](const testing::TestParamInfo<size_case>& info) { return std::string(info.param.name); });

TEST_F(ProcessScan, ControlBytesAreMatchedAsWhiteSpaceAndShownAsQuestionMarks) {
    // Process 7's tab, CR and LF are white space to the match, so "my tool.exe" finds it; process
    // 8 is sought by its own bytes, \a and 0x7f included.
    fake_set_processes({{7, "My\tTool\r\n.exe", ONE_MB, FAIL_NOTHING}, {8, "bell\a\x7f.exe", ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> tab = lines_of(scan("my tool.exe", log_format::tab_separated));
    ASSERT_EQ(tab.size(), 1u);
    // Each control byte is shown as ?, which also keeps the name's own CR LF from ending the line
    // early, so lines_of finds one line.
    EXPECT_EQ(tab_fields(tab[0]), (std::vector<std::string>{tab[0].substr(0, 19), "My?Tool??.exe", "7", "1024"}));
    std::vector<std::string> table = lines_of(scan("bell\a\x7f.exe", log_format::table));
    ASSERT_EQ(table.size(), 1u);
    // The ten-character name starts at 21 and is padded out to the pid column at 47.
    EXPECT_EQ(table[0].substr(19), "  bell??.exe                8           1024");
}

TEST_F(ProcessScan, SteadyProcessTableIsListedOncePerScan) {
    std::vector<fake_process> table;
    for (DWORD pid = 1; pid <= 5000; ++pid)
        table.push_back({pid, "worker.exe", ONE_MB, FAIL_NOTHING});
    fake_set_processes(table);
    (void)scan("other.exe");
    fake_reset();
    fake_set_processes(table);
    (void)scan("other.exe");
    EXPECT_EQ(std::count(fake_calls().begin(), fake_calls().end(), "EnumProcesses"), 1);
}

TEST_F(ProcessScan, TableColumnsLineUpWithTheHeader) {
    fake_set_processes({{7, "calc.exe", 2 * ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> lines = lines_of(scan("calc.exe", log_format::table));
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_TRUE(is_time_stamp(line.substr(0, 19))) << line;
    // Time stamp in 0 to 18, two spaces, name from 21 padded to 47, pid from 47 padded to 59,
    // kilobytes from 59: calc.exe is 8 wide, so 18 spaces follow it.
    EXPECT_EQ(line.substr(19), "  calc.exe                  7           2048");
    EXPECT_EQ(line.find("calc.exe"), 21u);
    EXPECT_EQ(line.find('7', 21), 47u);
    EXPECT_EQ(line.find("2048"), 59u);
}

TEST_F(ProcessScan, TableNameOfTwentyFourFillsItsColumn) {
    const std::string name = "abcdefghijklmnopqrst.exe";
    fake_set_processes({{7, name, ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> lines = lines_of(scan(name.c_str(), log_format::table));
    ASSERT_EQ(lines.size(), 1u);
    // 24 characters plus the two spaces that always follow fill 21 to 46 exactly, so the pid still
    // starts at 47.
    EXPECT_EQ(lines[0].substr(19), "  " + name + "  7           1024");
}

TEST_F(ProcessScan, LongerNamePushesLaterColumnsRight) {
    const std::string name = std::string(26, 'x') + ".exe";
    fake_set_processes({{7, name, ONE_MB, FAIL_NOTHING}});
    std::vector<std::string> lines = lines_of(scan(name.c_str(), log_format::table));
    ASSERT_EQ(lines.size(), 1u);
    // A 30-character name runs from 21 to 50; the two spaces still follow it, pushing the pid to
    // 53 instead of 47.
    EXPECT_EQ(lines[0].substr(21, 30), name);
    EXPECT_EQ(lines[0].substr(51), "  7           1024");
    EXPECT_EQ(lines[0].find('7', 51), 53u);
}

TEST_F(ProcessScan, LongestNameIsWrittenWhole) {
    const std::string name = std::string(PROCESS_NAME_SIZE - 5, 'n') + ".exe";
    fake_set_processes({{4294967295u, name, SIZE_T(-1), FAIL_NOTHING}});
    // The typed name is cut to MATCH_LENGTH, as only that many characters count, yet the line
    // shows the whole name of PROCESS_NAME_SIZE - 1 characters.
    std::vector<std::string> lines = lines_of(scan(name.substr(0, MATCH_LENGTH).c_str(), log_format::table));
    ASSERT_EQ(lines.size(), 1u);
    // The ten-digit pid fills its column up to the two spaces before the kilobytes.
    EXPECT_EQ(lines[0].substr(19), "  " + name + "  4294967295  18014398509481983");
}

TEST_F(ProcessScan, TabFormatFields) {
    fake_set_processes({{7, "My Tool.exe", 5 * ONE_MB, FAIL_NOTHING}});
    std::string text = scan("mytool.exe", log_format::tab_separated);
    ASSERT_EQ(lines_of(text).size(), 1u);
    EXPECT_TRUE(is_time_stamp(text.substr(0, 19))) << text;
    // Tab form has no padding: single tabs between fields and CR LF at the end; 5 * ONE_MB gives
    // 5120.
    EXPECT_EQ(text.substr(19), "\tMy Tool.exe\t7\t5120\r\n");
}

TEST_F(ProcessScan, CallsInOrderForOneMatchingAndOneOtherProcess) {
    fake_set_processes({{5, "calc.exe", ONE_MB, FAIL_NOTHING}, {9, "notepad.exe", ONE_MB, FAIL_NOTHING}});
    (void)scan("calc.exe");
    // Process 5 matches and is opened twice, first for its name and then for its memory, closed
    // each time; process 9 does not match and is opened once.
    EXPECT_EQ(fake_calls(), (std::vector<std::string>{
                                "EnumProcesses",
                                "OpenProcess 5",
                                "EnumProcessModules 5",
                                "GetModuleBaseNameA 5",
                                "CloseHandle 5",
                                "OpenProcess 5",
                                "GetProcessMemoryInfo 5",
                                "CloseHandle 5",
                                "OpenProcess 9",
                                "EnumProcessModules 9",
                                "GetModuleBaseNameA 9",
                                "CloseHandle 9",
                            }));
}

struct handle_case {
    const char* name;
    unsigned failures;
    const char* typed_name;
};

class NoHandleLeft : public ProcessScan, public testing::WithParamInterface<handle_case> {};

TEST_P(NoHandleLeft, WhicheverCallFailed) {
    // Process 1 carries the failure. Cases that fail before the name is read type <unknown>, so
    // the failing process still matches and goes on to be measured; the others type calc.exe.
    fake_set_processes({{1, "calc.exe", ONE_MB, GetParam().failures}, {2, "calc.exe", ONE_MB, FAIL_NOTHING}});
    (void)scan(GetParam().typed_name);
    EXPECT_EQ(fake_open_handles(), 0);
    // Rules out a pass by doing nothing: the scan must have made calls.
    EXPECT_FALSE(fake_calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, NoHandleLeft,
                         testing::Values(handle_case{"NothingMatching", FAIL_NOTHING, "calc.exe"},
                                         handle_case{"NothingOther", FAIL_NOTHING, "other.exe"},
                                         handle_case{"FirstOpen", FAIL_FIRST_OPEN, "<unknown>"},
                                         handle_case{"Modules", FAIL_MODULES, "<unknown>"},
                                         handle_case{"Name", FAIL_NAME, "<unknown>"},
                                         handle_case{"SecondOpen", FAIL_SECOND_OPEN, "calc.exe"},
                                         handle_case{"Memory", FAIL_MEMORY, "calc.exe"},
                                         handle_case{"ModulesAndMemory", FAIL_MODULES | FAIL_MEMORY, "<unknown>"},
                                         handle_case{"BothOpens", FAIL_FIRST_OPEN | FAIL_SECOND_OPEN, "<unknown>"}),
                         [](const testing::TestParamInfo<handle_case>& info) { return std::string(info.param.name); });

TEST(Timestamp, IsTheLocalTimeInTheAgreedForm) {
    // Fourteen hours east of UTC, so a stamp in UTC or in the machine's own
    // zone cannot pass by chance.
    // putenv and std::gmtime, not setenv and gmtime_r: the suite also runs
    // as a Windows program.
    static char zone[] = "TZ=KEL-14";
    // putenv makes the given string part of the environment rather than copying it, hence the
    // static buffer.
    ASSERT_EQ(putenv(zone), 0);
    tzset();
    auto expected_at = [](std::time_t t) {
        // The expected stamp is the same instant moved 14 hours and read as UTC, which is the
        // local time in that zone.
        std::time_t shifted = t + 14 * 3600;
        char text[TIMESTAMP_SIZE];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::gmtime(&shifted));
        return std::string(text);
    };
    const std::time_t now = std::time(nullptr);
    char stamp[TIMESTAMP_SIZE];
    format_timestamp(now, stamp);
    ASSERT_TRUE(is_time_stamp(stamp)) << stamp;
    EXPECT_EQ(std::string(stamp), expected_at(now));
}

}  // namespace
