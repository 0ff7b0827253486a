// The Win32 backend against the real system calls: the memory load, and the
// process scan finding a program of ours by its file name.
#include "platform/system_services.h"
#include "proclog/process_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int LOAD_TOLERANCE = 2;                         // percent; the system's load moves on its own
const SIZE_T CHILD_TOUCHED_BYTES = 16 * 1024 * 1024;  // as named_child.cpp
const DWORD CHILD_START_WAIT_MS = 10000;
// Handle values are multiples of 4; a test process holds far fewer.
const uintptr_t HANDLE_STEP = 4;
const uintptr_t HANDLE_PROBE_LIMIT = 16384;

int system_memory_load() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    EXPECT_TRUE(GlobalMemoryStatusEx(&status));
    return static_cast<int>(status.dwMemoryLoad);
}

TEST(MemoryLoad, IsAPercentThatAgreesWithTheSystem) {
    int before = system_memory_load();
    double load = memory_load_percent();
    int after = system_memory_load();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 100.0);
    EXPECT_EQ(load, static_cast<int>(load)) << "a whole percent";
    EXPECT_GE(load, std::min(before, after) - LOAD_TOLERANCE);
    EXPECT_LE(load, std::max(before, after) + LOAD_TOLERANCE);
}

// How many handles this process holds, by asking about each possible value:
// the one count that works alike on Windows and under wine.
int open_handle_count() {
    int count = 0;
    for (uintptr_t value = HANDLE_STEP; value < HANDLE_PROBE_LIMIT; value += HANDLE_STEP) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }
    return count;
}

// named_child.exe copied under a name with this process's id, started, and
// ended with the test.
class NamedChild : public testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        ASSERT_GT(GetModuleFileNameA(nullptr, folder, sizeof folder), 0u);
        std::string here(folder);
        here.erase(here.find_last_of("\\/") + 1);
        name = "Kelda Child " + std::to_string(GetCurrentProcessId()) + ".exe";
        path = here + name;
        ASSERT_TRUE(CopyFileA((here + "named_child.exe").c_str(), path.c_str(), FALSE)) << GetLastError();

        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string command = "\"" + path + "\"";
        ASSERT_TRUE(CreateProcessA(path.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &child))
            << GetLastError();
        // Once its memory is touched it runs its main, so its module list
        // is there for a scan to read.
        wait_until_memory_touched();
    }

    void TearDown() override {
        if (child.hProcess) {
            TerminateProcess(child.hProcess, 0);
            WaitForSingleObject(child.hProcess, CHILD_START_WAIT_MS);
            CloseHandle(child.hThread);
            CloseHandle(child.hProcess);
        }
        DeleteFileA(path.c_str());
    }

    void wait_until_memory_touched() {
        for (DWORD waited = 0; waited < CHILD_START_WAIT_MS; waited += 50) {
            PROCESS_MEMORY_COUNTERS counters = {};
            if (GetProcessMemoryInfo(child.hProcess, &counters, sizeof counters) &&
                counters.WorkingSetSize >= CHILD_TOUCHED_BYTES)
                return;
            Sleep(50);
        }
        FAIL() << "the child never touched its memory";
    }

    std::string name;
    std::string path;
    PROCESS_INFORMATION child = {};
};

TEST_F(NamedChild, IsFoundByItsFileNameWithItsPidAndWorkingSet) {
    std::string log_text;
    scan_processes(name.c_str(), log_text, true);

    std::istringstream fields(log_text);
    std::string time, found_name, pid, kilobytes;
    std::getline(fields, time, '\t');
    std::getline(fields, found_name, '\t');
    std::getline(fields, pid, '\t');
    std::getline(fields, kilobytes, '\r');
    EXPECT_EQ(found_name, name);
    EXPECT_EQ(pid, std::to_string(child.dwProcessId));
    EXPECT_GE(std::strtoull(kilobytes.c_str(), nullptr, 10), CHILD_TOUCHED_BYTES / 1024) << log_text;
    EXPECT_EQ(log_text.find("\r\n"), log_text.size() - 2) << "one line: " << log_text;
}

TEST_F(NamedChild, IsFoundWithTheNameTypedInOtherCaseAndWithoutBlanks) {
    std::string typed = name;
    typed.erase(std::remove(typed.begin(), typed.end(), ' '), typed.end());
    std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string log_text;
    scan_processes(typed.c_str(), log_text, true);
    EXPECT_NE(log_text.find("\t" + std::to_string(child.dwProcessId) + "\t"), std::string::npos) << log_text;
}

TEST_F(NamedChild, ScanClosesEveryHandleItOpens) {
    int before = open_handle_count();
    std::string log_text;
    scan_processes(name.c_str(), log_text, false);
    scan_processes("no such program.exe", log_text, false);
    EXPECT_EQ(open_handle_count(), before);
    EXPECT_NE(log_text.find(name), std::string::npos);
}

}  // namespace
