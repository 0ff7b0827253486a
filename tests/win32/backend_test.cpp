// The Win32 backend against the real system calls: the memory load, the
// process scan finding a program of ours by its file name, and a new file
// made only where nothing has its name.
#include "platform/files.h"
#include "platform/memory_load.h"
#include "platform/utf8_names.h"
#include "platform/win32_api.h"
#include "proclog/process_scan.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::wstring wide(const std::string& utf8) {
    std::wstring text(utf8.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &text[0],
                                    static_cast<int>(text.size())));
    return text;
}

struct ChildName {
    const char* label;
    const char* prefix;  // UTF-8; the pid and ".exe" follow
};

void PrintTo(const ChildName& name, std::ostream* out) {
    *out << name.label;
}

// named_child.exe copied under a name with this process's id, started, and
// ended with the test. The name is given in UTF-8, as the name field gives
// it; the file is named through the system's UTF-16 calls, as Windows'
// own tools name files.
class NamedChild : public testing::TestWithParam<ChildName> {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH];
        ASSERT_GT(GetModuleFileNameW(nullptr, folder, MAX_PATH), 0u);
        std::wstring here(folder);
        here.erase(here.find_last_of(L"\\/") + 1);
        name = GetParam().prefix + std::to_string(GetCurrentProcessId()) + ".exe";
        path = here + wide(name);
        ASSERT_TRUE(CopyFileW((here + L"named_child.exe").c_str(), path.c_str(), FALSE)) << GetLastError();

        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + path + L"\"";
        ASSERT_TRUE(CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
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
        DeleteFileW(path.c_str());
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
    std::wstring path;
    PROCESS_INFORMATION child = {};
};

// The record holds the name in UTF-8, byte for byte as typed.
TEST_P(NamedChild, IsFoundByItsFileNameWithItsPidAndWorkingSet) {
    std::vector<process_record> records;
    scan_processes(name.c_str(), records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].name, name.c_str());
    EXPECT_EQ(records[0].pid, child.dwProcessId);
    EXPECT_GE(records[0].working_set_bytes, CHILD_TOUCHED_BYTES);
}

TEST_P(NamedChild, IsFoundWithTheNameTypedInOtherCaseAndWithoutBlanks) {
    std::string typed = name;
    typed.erase(std::remove(typed.begin(), typed.end(), ' '), typed.end());
    std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::toupper(c); });
    std::vector<process_record> records;
    scan_processes(typed.c_str(), records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid, child.dwProcessId);
}

// A name cut to a small buffer ends before the first character that does not
// fit whole, and always has its terminator.
TEST_P(NamedChild, ModuleNameIsCutWholeCharactersAtATime) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, child.dwProcessId);
    ASSERT_NE(process, nullptr);
    HMODULE program_file = nullptr;
    DWORD bytes_needed = 0;
    ASSERT_TRUE(EnumProcessModules(process, &program_file, sizeof program_file, &bytes_needed));
    for (DWORD size = 0; size <= name.size() + 1; ++size) {
        SCOPED_TRACE(size);
        size_t fits = size > 0 ? std::min<size_t>(size - 1, name.size()) : 0;
        while (fits > 0 && fits < name.size() && (static_cast<unsigned char>(name[fits]) & 0xC0) == 0x80)
            --fits;  // inside a character: its continuation bytes start with 10
        std::string buffer(size + 1, '#');
        EXPECT_EQ(module_base_name_utf8(process, program_file, &buffer[0], size), fits);
        if (fits > 0) {
            EXPECT_EQ(buffer.substr(0, fits + 1), name.substr(0, fits) + '\0');
        }
        EXPECT_EQ(buffer[size], '#') << "written past the buffer";
    }
    CloseHandle(process);
}

TEST_P(NamedChild, ScanClosesEveryHandleItOpens) {
    int before = open_handle_count();
    std::vector<process_record> records;
    scan_processes(name.c_str(), records);
    scan_processes("no such program.exe", records);
    EXPECT_EQ(open_handle_count(), before);
    EXPECT_EQ(records.size(), 1u);
}

// A temporary copy's name that another file already has is passed over,
// never opened: the earlier file keeps its bytes.
TEST(NewFile, IsMadeWhereNothingHasTheNameAndRefusedWhereSomethingHas) {
    const scratch_folder folder{"new-file"};
    const std::filesystem::path path = folder.path() / "kelda.prom.tmp";
    std::FILE* file = create_new_file(path.string().c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("first", file), 0);
    EXPECT_EQ(std::fclose(file), 0);

    errno = 0;
    std::FILE* again = create_new_file(path.string().c_str());
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(errno, EEXIST);
    if (again != nullptr)
        std::fclose(again);
    EXPECT_EQ(std::filesystem::file_size(path), 5u);
}

// Letters of the system's code page and beyond it: Windows' "A" calls give
// the first in that code page, not UTF-8, and cannot spell the others.
const ChildName CHILD_NAMES[] = {
    {"Ascii", "Kelda Child "},
    {"Umlaut", "Pr\xC3\xBC"
               "fung "},
    {"Kanji", "\xE6\xA4\x9C\xE6\x9F\xBB "},
};

INSTANTIATE_TEST_SUITE_P(Names, NamedChild, testing::ValuesIn(CHILD_NAMES),
                         [](const testing::TestParamInfo<ChildName>& info) { return std::string(info.param.label); });

}  // namespace
