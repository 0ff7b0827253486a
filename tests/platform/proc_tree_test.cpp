// The backend over small trees: odd names, missing links, vanished
// processes, broken files.
#include "proc_tree.h"
#include "tests/platform/gone_process.h"

#include "platform/linux/proc_root.h"
#include "platform/linux/process_handles.h"
#include "platform/memory_load.h"
#include "platform/win32_api.h"
#include "proclog/log_format.h"
#include "proclog/process_scan.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::UnorderedElementsAre;

// Calls EnumProcesses with room for room ids and trims the vector to the byte count reported. An
// empty vector stands for a failed call.
std::vector<DWORD> list_processes(DWORD room) {
    std::vector<DWORD> ids(room, 0);
    // The count starts at a junk value, so a success that leaves it unset does not pass as an
    // empty list.
    DWORD bytes = 0xDEADBEEF;
    if (!EnumProcesses(ids.data(), room * sizeof(DWORD), &bytes))
        return {};
    // The count must be a whole number of DWORDs to match what was written into ids.
    EXPECT_EQ(bytes % sizeof(DWORD), 0u);
    ids.resize(bytes / sizeof(DWORD));
    return ids;
}

using ProcessList = ProcTree;

// Only plain decimal names that fit a DWORD count as processes. 007, 12a, self, sys and the
// meminfo file are all skipped.
TEST_F(ProcessList, HoldsOnlyTheNumericEntries) {
    for (const char* name : {"1", "42", "4294967295", "007", "12a", "self", "sys"})
        folder(name);
    write("meminfo", "MemTotal: 1 kB\n");
    EXPECT_THAT(list_processes(16), UnorderedElementsAre(1u, 42u, 4294967295u));
}

// With room for two ids out of three, the call still succeeds and fills the buffer. bytes then
// equals the buffer size, which is the caller's cue to retry with a larger one.
TEST_F(ProcessList, FullListReportsEveryByteSoTheCallerAsksAgain) {
    for (const char* name : {"1", "2", "3"})
        folder(name);
    DWORD ids[2] = {};
    DWORD bytes = 0;
    ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
    EXPECT_EQ(bytes, sizeof ids);
    EXPECT_NE(ids[0], ids[1]);

    // A buffer smaller than one DWORD holds no id: 3 bytes reports 0.
    DWORD room_for_none = 0;
    ASSERT_TRUE(EnumProcesses(ids, sizeof(DWORD) - 1, &room_for_none));
    EXPECT_EQ(room_for_none, 0u);
}

// Repeated calls give the whole list again and pick up a folder added in between, so no listing
// position carries over between calls.
TEST_F(ProcessList, EachCallStartsFromTheTop) {
    for (const char* name : {"5", "6"})
        folder(name);
    EXPECT_THAT(list_processes(8), UnorderedElementsAre(5u, 6u));
    EXPECT_THAT(list_processes(8), UnorderedElementsAre(5u, 6u));
    folder("7");
    EXPECT_THAT(list_processes(8), UnorderedElementsAre(5u, 6u, 7u));
}

// set_proc_root changes where the next listing looks, with no new fixture needed.
TEST_F(ProcessList, FollowsAChangeOfRoot) {
    folder("5");
    EXPECT_THAT(list_processes(8), UnorderedElementsAre(5u));
    folder("other/9");
    ASSERT_TRUE(set_proc_root((root + "/other").c_str()));
    EXPECT_THAT(list_processes(8), UnorderedElementsAre(9u));
}

// set_proc_root accepts a root that does not exist, but listing it then fails. A 5000-character
// root is refused outright.
TEST_F(ProcessList, FailsWhenTheRootCannotBeRead) {
    ASSERT_TRUE(set_proc_root((root + "/absent").c_str()));
    DWORD ids[4];
    DWORD bytes = 0;
    EXPECT_FALSE(EnumProcesses(ids, sizeof ids, &bytes));
    EXPECT_FALSE(set_proc_root(std::string(5000, 'x').c_str())) << "a path that does not fit is refused";
}

// A /proc/300 layout and the name GetModuleBaseNameA should give for it. named says whether the
// process counts as having a program at all.
struct name_case {
    const char* title;
    const char* exe_target;  // null: no exe link
    const char* comm;        // null: no comm file
    DWORD buffer_size;
    bool named;
    const char* name;
};

void PrintTo(const name_case& c, std::ostream* os) {
    *os << c.title;
}

class ProcessName : public ProcTree, public ::testing::WithParamInterface<name_case> {};

TEST_P(ProcessName, ComesFromTheExeLinkOrElseComm) {
    const name_case& c = GetParam();
    folder("300");
    if (c.exe_target)
        exe_link("300", c.exe_target);
    if (c.comm)
        write("300/comm", c.comm);

    // OpenProcess gives a handle for 300 even with neither link nor comm. It is the queries, not
    // the open, that report what is missing.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 300);
    ASSERT_NE(process, nullptr);
    HMODULE module = nullptr;
    DWORD needed = 0;
    // EnumProcessModules succeeds exactly when a name exists, and then reports one module.
    EXPECT_EQ(EnumProcessModules(process, &module, sizeof module, &needed), c.named ? TRUE : FALSE);
    if (c.named) {
        EXPECT_NE(module, nullptr);
        EXPECT_EQ(needed, sizeof(HMODULE));
    }
    char name[300];
    ASSERT_LE(c.buffer_size, sizeof name);
    // name starts as "<unknown>", so a failing call that writes nothing leaves that text, and the
    // table expects it.
    snprintf(name, sizeof name, "%s", "<unknown>");
    // buffer_size is passed instead of sizeof name, so the short cases exercise the backend's own
    // cut. written counts the bytes before the terminator.
    const DWORD written = GetModuleBaseNameA(process, module, name, c.buffer_size);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(written, c.named ? strlen(c.name) : 0u);
    EXPECT_TRUE(CloseHandle(process));
    // Every handle opened here has been closed, so the table must be empty.
    EXPECT_EQ(open_process_handle_count(), 0);
}

// The exe link wins over comm when its last component is non-empty. "/" gives an empty name, so
// comm is used instead. A comm holding only a line feed counts as no name. Control bytes pass
// through untouched from either source. Size 4 gives "My ", and size 1 gives "" because the
// terminator takes the only byte.
const name_case NAME_CASES[] = {
    {"exe link", "/opt/tools/My Tool", "ignored\n", 260, true, "My Tool"},
    {"exe link of a removed file", "/opt/tools/My Tool.exe (deleted)", "ignored\n", 260, true, "My Tool.exe"},
    {"no exe link is a kernel thread or an exited process with no name", nullptr, "kworker/0:1\n", 260, false,
     "<unknown>"},
    {"exe link without a name uses comm", "/", "init\n", 260, true, "init"},
    {"control characters in the link stay",
     "/opt/a\tb\x7f"
     "c\r\n",
     "ignored\n", 260, true,
     "a\tb\x7f"
     "c\r\n"},
    {"control characters in comm stay", "/", "x\x1b[2Jy\n", 260, true, "x\x1b[2Jy"},
    {"cut to the buffer", "/opt/tools/My Tool.exe", nullptr, 4, true, "My "},
    {"buffer of one byte", "/opt/tools/My Tool.exe", nullptr, 1, true, ""},
    {"empty comm is no name", "/", "\n", 260, false, "<unknown>"},
    {"neither link nor comm", nullptr, nullptr, 260, false, "<unknown>"},
};

// As in the other tables, every character of the title that is not a letter or digit becomes '_'
// in the test name.
INSTANTIATE_TEST_SUITE_P(Trees, ProcessName, ::testing::ValuesIn(NAME_CASES), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.title; *p; ++p)
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

using ProcessQueries = ProcTree;

TEST_F(ProcessQueries, VanishedProcessFailsEveryQueryAndStillCloses) {
    // Pid 4242 has no folder in the tree, yet OpenProcess still gives a handle.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 4242);
    ASSERT_NE(process, nullptr);
    expect_queries_fail_and_handle_closes(process);
}

TEST_F(ProcessQueries, NameIsReadOncePerHandle) {
    exe_link("12", "/usr/bin/first");
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 12);
    HMODULE module = nullptr;
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcessModules(process, &module, sizeof module, &needed));
    // The exe link is swapped after the module query, but the name still comes from the first
    // target. From the first query on, the handle keeps what it read.
    remove("12/exe");
    exe_link("12", "/usr/bin/second");  // a process that was replaced in between
    char name[32] = "";
    EXPECT_GT(GetModuleBaseNameA(process, module, name, sizeof name), 0u);
    EXPECT_STREQ(name, "first") << "the module query and the name query see one process";
    EXPECT_TRUE(CloseHandle(process));

    // A fresh handle with no module query reads the link as it is now.
    process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 12);
    EXPECT_GT(GetModuleBaseNameA(process, nullptr, name, sizeof name), 0u) << "the name query alone reads the name too";
    EXPECT_STREQ(name, "second");
    EXPECT_TRUE(CloseHandle(process));
}

// Opens a handle, asks only for the name, and closes it. "<unknown>" stays when the name query
// fails.
std::string first_pass_name(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    char name[300] = "<unknown>";
    (void)GetModuleBaseNameA(process, nullptr, name, sizeof name);
    EXPECT_TRUE(CloseHandle(process));
    return name;
}

// True when GetProcessMemoryInfo succeeds on a fresh handle to pid.
bool measured(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    PROCESS_MEMORY_COUNTERS counters = {};
    const bool ok = GetProcessMemoryInfo(process, &counters, sizeof counters);
    EXPECT_TRUE(CloseHandle(process));
    return ok;
}

// A memory query on a new handle succeeds only while the exe link still names the program that the
// last name query on that pid saw. After the swap, measuring fails until the name is read again.
// Once a read finds no program, a link that comes back later is not measured either.
TEST_F(ProcessQueries, SecondOpenMeasuresOnlyTheProcessNamedByTheFirst) {
    exe_link("12", "/usr/bin/first");
    write("12/statm", "100 25 0 0 0 0 0\n");
    EXPECT_EQ(first_pass_name(12), "first");
    remove("12/exe");
    exe_link("12", "/usr/bin/second");  // the pid was taken over in between
    EXPECT_FALSE(measured(12)) << "the size of another program under the first one's name";

    EXPECT_EQ(first_pass_name(12), "second");
    EXPECT_TRUE(measured(12));
    remove("12/exe");
    EXPECT_EQ(first_pass_name(12), "<unknown>");
    exe_link("12", "/usr/bin/second");
    EXPECT_FALSE(measured(12)) << "a process that had no program then has no working set";
    EXPECT_EQ(open_process_handle_count(), 0);
}

// A trailing " (deleted)" is treated as the mark depending on whether the target file is still
// there. While the file exists its name is kept whole; after removal the suffix is stripped.
TEST_F(ProcessQueries, FileReallyNamedLikeTheDeletedMarkKeepsItsName) {
    write("files/Tool (deleted)", "");
    exe_link("300", root + "/files/Tool (deleted)");
    std::filesystem::create_symlink("/", root + "/300/root");
    EXPECT_EQ(first_pass_name(300), "Tool (deleted)");
    remove("files/Tool (deleted)");
    EXPECT_EQ(first_pass_name(300), "Tool") << "now the kernel's mark";
}

// The scan over a tree: the names as the backend gives them, matched and
// measured as the scan does it.
struct tree_scan_case {
    const char* title;
    // The name handed to scan_processes as if the user had typed it.
    const char* typed_name;
    std::vector<std::string> names_and_pids;  // of the lines, in tab-separated fields
};

void PrintTo(const tree_scan_case& c, std::ostream* os) {
    *os << c.title;
}

class TreeScan : public ProcTree, public ::testing::WithParamInterface<tree_scan_case> {
protected:
    // ProcTree::SetUp must run first, because it sets the root that every write goes under. Pids 1
    // and 3 have exe links and resident pages, and 3's name holds a tab. Pids 2 and 4 have only
    // comm and an all-zero statm.
    void SetUp() override {
        ProcTree::SetUp();
        exe_link("1", "/sbin/init");
        write("1/statm", "3000 200 0 0 0 0 0\n");
        write("2/comm", "kthreadd\n");  // a kernel thread: no program file, no memory
        write("2/statm", "0 0 0 0 0 0 0\n");
        exe_link("3", "/opt/My\tTool");
        write("3/statm", "1000 50 0 0 0 0 0\n");
        write("4/comm", "Live Probe\n");  // exited, not yet reaped
        write("4/statm", "0 0 0 0 0 0 0\n");
    }
};

TEST_P(TreeScan, LogsOnlyLiveProgramsUnderTheirRealNames) {
    std::vector<process_record> records;
    scan_processes(GetParam().typed_name, records);
    std::string text;
    append_log_lines(text, records, log_format::tab_separated);
    std::vector<std::string> names_and_pids;
    // Splits the log on CRLF. From each line it keeps the second and third tab-separated fields,
    // the name and the pid, joined by their tab.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        const size_t name = line.find('\t') + 1;
        const size_t pid = line.find('\t', name) + 1;
        // find('\t', pid) - name spans from the start of the name to the end of the pid.
        names_and_pids.push_back(line.substr(name, line.find('\t', pid) - name));
    }
    EXPECT_EQ(names_and_pids, GetParam().names_and_pids) << text;
    EXPECT_EQ(open_process_handle_count(), 0);
}

// Processes with no program file or no working set give no line, even when typed by name. The
// typed "my tool" matches "My\tTool" because the match treats the tab as white space, and the log
// shows that tab as '?'.
INSTANTIATE_TEST_SUITE_P(Trees, TreeScan,
                         ::testing::ValuesIn(std::vector<tree_scan_case>{
                             {"a program", "init", {"init\t1"}},
                             {"a kernel thread is no program", "kthreadd", {}},
                             {"an exited process is no program", "Live Probe", {}},
                             {"neither has a working set", "<unknown>", {}},
                             {"a tab in the name is white space to the match", "my tool", {"My?Tool\t3"}},
                         }));

// cb_delta is added to the record size passed as cb. Every row with a non-zero delta expects a
// failure.
struct statm_file_case {
    const char* statm;
    DWORD cb_delta;
    bool succeeds;
    uint64_t resident_pages;
};

void PrintTo(const statm_file_case& c, std::ostream* os) {
    *os << (c.statm ? c.statm : "no statm") << " with cb off by " << static_cast<int>(c.cb_delta);
}

class WorkingSet : public ProcTree, public ::testing::WithParamInterface<statm_file_case> {};

TEST_P(WorkingSet, IsResidentPagesTimesPageSize) {
    const statm_file_case& c = GetParam();
    exe_link("8", "/usr/bin/eight");
    if (c.statm)
        write("8/statm", c.statm);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 8);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.PageFaultCount = 77;
    ASSERT_EQ(GetProcessMemoryInfo(process, &counters, sizeof counters + c.cb_delta), c.succeeds ? TRUE : FALSE);
    if (c.succeeds) {
        EXPECT_EQ(counters.cb, sizeof counters);
        // WorkingSetSize is resident pages times the system page size, computed in 64 bits.
        EXPECT_EQ(counters.WorkingSetSize, c.resident_pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
    }
    EXPECT_TRUE(CloseHandle(process));
}

// An all-zero statm fails, since no resident memory counts as no working set. UINT64_MAX pages
// overflow once multiplied by the page size. For the -1 row, the size_t sum sizeof + 4294967295
// wraps, once passed as a DWORD, to one less than the record size.
INSTANTIATE_TEST_SUITE_P(Files, WorkingSet,
                         ::testing::ValuesIn(std::vector<statm_file_case>{
                             {"2166 520 453 5 0 111 0\n", 0, true, 520},
                             {"0 0 0 0 0 0 0\n", 0, false, 0},  // no memory of its own: a kernel thread or a zombie
                             // More than 4 GiB: the full 64-bit width, not a 32-bit count.
                             {"2097152 2097152 0 0 0 0 0\n", 0, true, 2097152},
                             {"1 18446744073709551615 0 0 0 0 0\n", 0, false, 0},  // bytes would overflow
                             {"garbage\n", 0, false, 0},
                             {"", 0, false, 0},
                             {nullptr, 0, false, 0},
                             {"2166 520 453 5 0 111 0\n", static_cast<DWORD>(-1), false, 0},  // a wrong record size
                             {"2166 520 453 5 0 111 0\n", 1, false, 0},
                         }));

TEST(HandleTable, FullTableGivesNullAndEveryHandleClosesOnce) {
    std::vector<HANDLE> handles;
    // Opens handles until OpenProcess returns null, which is how a full table shows.
    for (HANDLE h; (h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 1)) != nullptr;)
        handles.push_back(h);
    EXPECT_GE(handles.size(), 2u) << "the scan holds two at once";
    EXPECT_EQ(open_process_handle_count(), static_cast<int>(handles.size()));

    ASSERT_TRUE(CloseHandle(handles.back()));
    // After one close, the next open reuses the freed slot and returns the same handle value.
    HANDLE reused = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 2);
    EXPECT_EQ(reused, handles.back()) << "a closed slot is free again";
    for (HANDLE h : handles)
        EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(open_process_handle_count(), 0);

    // After every close, a stale handle, null, and a pointer the table never gave out are all
    // refused by CloseHandle and by the queries.
    EXPECT_FALSE(CloseHandle(handles.front())) << "closed twice";
    EXPECT_FALSE(CloseHandle(nullptr));
    int not_a_handle = 0;
    EXPECT_FALSE(CloseHandle(&not_a_handle));
    char name[8] = "";
    EXPECT_EQ(GetModuleBaseNameA(handles.front(), nullptr, name, sizeof name), 0u);
    PROCESS_MEMORY_COUNTERS counters = {};
    EXPECT_FALSE(GetProcessMemoryInfo(&not_a_handle, &counters, sizeof counters));
}

struct memory_status_case {
    // The meminfo text to write; null means no meminfo file.
    const char* meminfo;  // null: no meminfo file
    bool succeeds;
    DWORD load;
};

void PrintTo(const memory_status_case& c, std::ostream* os) {
    *os << (c.meminfo ? c.meminfo : "no meminfo");
}

class MemoryStatus : public ProcTree, public ::testing::WithParamInterface<memory_status_case> {};

TEST_P(MemoryStatus, LoadComesFromMeminfo) {
    if (GetParam().meminfo)
        write("meminfo", GetParam().meminfo);
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    // 999 lies outside 0..100, so a success that leaves the load unwritten fails the check.
    status.dwMemoryLoad = 999;
    ASSERT_EQ(GlobalMemoryStatusEx(&status), GetParam().succeeds ? TRUE : FALSE);
    if (GetParam().succeeds) {
        EXPECT_EQ(status.dwMemoryLoad, GetParam().load);
        EXPECT_EQ(status.dwLength, sizeof status);
    }
}

// 250 of 1000 kB available leaves 750 in use, a load of 75. A missing MemAvailable, a zero total,
// an empty file or no file all fail.
INSTANTIATE_TEST_SUITE_P(Files, MemoryStatus,
                         ::testing::ValuesIn(std::vector<memory_status_case>{
                             {"MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 250 kB\n", true, 75},
                             {"MemTotal: 1000 kB\nMemAvailable: 1000 kB\n", true, 0},
                             {"MemTotal: 1000 kB\nMemFree: 10 kB\n", false, 0},
                             {"MemTotal: 0 kB\nMemAvailable: 0 kB\n", false, 0},
                             {"", false, 0},
                             {nullptr, false, 0},
                         }));

TEST_F(ProcTree, MemoryStatusReportsBytesAndChecksTheRecordSize) {
    write("meminfo", "MemTotal: 24683520 kB\nMemAvailable: 6170880 kB\n");
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    // Sizes are the kB values times 1024. The load is (24683520 - 6170880) / 24683520 = 18512640 /
    // 24683520, exactly 75%.
    EXPECT_EQ(status.ullTotalPhys, 24683520ull * 1024);
    EXPECT_EQ(status.ullAvailPhys, 6170880ull * 1024);
    EXPECT_EQ(status.dwMemoryLoad, 75u);

    // dwLength must equal the record size exactly, so both one less and zero fail.
    status.dwLength = sizeof status - 1;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    status.dwLength = 0;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
}

// The last good reading is kept for the life of the process, so the value
// before any reading shows only in a process of its own.
TEST_F(ProcTree, MemoryLoadPercentKeepsTheLastGoodReading) {
    // In threadsafe style the child process runs the test binary anew, so it starts with no
    // reading of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, SetUp has made a fresh tree with no meminfo, so the first call reports the
    // value used before any reading. The child removes its tree itself, because _Exit skips
    // TearDown and the folder's cleanup.
    EXPECT_EXIT(
        {
            const double before_any_reading = memory_load_percent();
            std::filesystem::remove_all(root);
            std::fprintf(stderr, "before any reading: %g\n", before_any_reading);
            std::_Exit(EXIT_SUCCESS);
        },
        ::testing::ExitedWithCode(EXIT_SUCCESS), ::testing::HasSubstr("before any reading: 50\n"));
    // 700 of 1000 kB available gives 30. After that, a missing file or one without MemAvailable
    // keeps 30, and a new good reading of 100 available replaces it with 90.
    write("meminfo", "MemTotal: 1000 kB\nMemAvailable: 700 kB\n");
    EXPECT_EQ(memory_load_percent(), 30.0);
    remove("meminfo");
    EXPECT_EQ(memory_load_percent(), 30.0);
    write("meminfo", "MemTotal: 1000 kB\n");
    EXPECT_EQ(memory_load_percent(), 30.0);
    write("meminfo", "MemTotal: 1000 kB\nMemAvailable: 100 kB\n");
    EXPECT_EQ(memory_load_percent(), 90.0);
}

}  // namespace
