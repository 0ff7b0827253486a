// The backend against the real /proc, with a child running under a chosen
// name: a copy of sleep called "Live Probe", a name no other test runs under.
#include "platform/linux/process_handles.h"
#include "platform/memory_load.h"
#include "platform/win32_api.h"
#include "tests/platform/gone_process.h"
#include "tests/support/eventually.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char CHILD_NAME[] = "Live Probe";
const DWORD ACCESS = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
// Room for every pid the kernel can hand out on this machine and more.
const DWORD LARGE_LIST = 1 << 16;
// statm and status read the same counters, but a counter cached per CPU may
// not have been folded in yet.
const uint64_t WORKING_SET_TOLERANCE = 256 * 1024;
const uid_t NOBODY_ID = 65534;
const size_t DEEP_STEP_LENGTH = 200;

// Starts `program` and returns once it has replaced the forked copy of this
// test, so its exe link already names it.
pid_t spawn(const std::string& program) {
    int exec_done[2];
    if (pipe2(exec_done, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(exec_done[0]);
        execl(program.c_str(), program.c_str(), "600", static_cast<char*>(nullptr));
        const char failed = 1;
        (void)!write(exec_done[1], &failed, 1);
        _exit(127);
    }
    close(exec_done[1]);
    char failed = 0;
    const ssize_t got = read(exec_done[0], &failed, 1);  // end of file once exec closed the pipe
    close(exec_done[0]);
    if (got != 0 && child > 0) {
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

int open_descriptor_count() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

uint64_t status_kb(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stoull(line.substr(key.size() + 1));
    ADD_FAILURE() << key << " missing for " << pid;
    return 0;
}

char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close_paren = text.rfind(')');
    return close_paren == std::string::npos || close_paren + 2 >= text.size() ? '?' : text[close_paren + 2];
}

std::vector<DWORD> all_processes() {
    std::vector<DWORD> ids(LARGE_LIST);
    DWORD bytes = 0;
    EXPECT_TRUE(EnumProcesses(ids.data(), LARGE_LIST * sizeof(DWORD), &bytes));
    EXPECT_LT(bytes, LARGE_LIST * sizeof(DWORD));
    ids.resize(bytes / sizeof(DWORD));
    return ids;
}

// The scan's first pass over one process: its name, or "" when it has none.
std::string name_of(DWORD pid) {
    HANDLE process = OpenProcess(ACCESS, FALSE, pid);
    if (!process)
        return "no handle";
    std::string result;
    HMODULE module = nullptr;
    DWORD needed = 0;
    char name[260] = "";
    if (EnumProcessModules(process, &module, sizeof module, &needed) &&
        GetModuleBaseNameA(process, module, name, sizeof name) > 0)
        result = name;
    EXPECT_TRUE(CloseHandle(process));
    return result;
}

bool is_measured(DWORD pid) {
    HANDLE process = OpenProcess(ACCESS, FALSE, pid);
    PROCESS_MEMORY_COUNTERS counters = {};
    const bool measured = process && GetProcessMemoryInfo(process, &counters, sizeof counters);
    if (process) {
        EXPECT_TRUE(CloseHandle(process));
    }
    return measured;
}

class NamedChild : public ::testing::Test {
protected:
    void SetUp() override {
        program = folder + "/" + CHILD_NAME;
        fs::copy_file("/bin/sleep", program);
        fs::permissions(program, fs::perms::owner_all);
        child = spawn(program);
        ASSERT_GT(child, 0);
        // Until the loader has run, the program has few pages of its own, and
        // its size changes between two reads.
        ASSERT_TRUE(eventually([this] { return process_state(child) == 'S'; })) << "the child never went to sleep";
    }

    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        EXPECT_EQ(open_process_handle_count(), 0);
    }

    void end_child() {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }

    scratch_folder scratch{"child"};
    const std::string folder = scratch.path().string();
    std::string program;
    pid_t child = -1;
};

TEST_F(NamedChild, IsListedAndNamedWithItsWorkingSet) {
    const std::vector<DWORD> ids = all_processes();
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<DWORD>(child)), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<DWORD>(getpid())), ids.end());

    EXPECT_EQ(name_of(child), CHILD_NAME);

    HANDLE process = OpenProcess(ACCESS, FALSE, child);
    ASSERT_NE(process, nullptr);
    PROCESS_MEMORY_COUNTERS counters = {};
    ASSERT_TRUE(GetProcessMemoryInfo(process, &counters, sizeof counters));
    const uint64_t rss = status_kb(child, "VmRSS") * 1024;
    EXPECT_GT(counters.WorkingSetSize, 0u);
    EXPECT_NEAR(static_cast<double>(counters.WorkingSetSize), static_cast<double>(rss), WORKING_SET_TOLERANCE);
    EXPECT_TRUE(CloseHandle(process));
}

TEST_F(NamedChild, KeepsItsNameWhenTheProgramFileIsRemoved) {
    fs::remove(program);
    EXPECT_EQ(name_of(child), CHILD_NAME);
}

TEST_F(NamedChild, ZombieHasNoNameAndNoWorkingSet) {
    kill(child, SIGKILL);
    ASSERT_TRUE(eventually([this] { return process_state(child) == 'Z'; })) << "the child never became a zombie";
    EXPECT_EQ(name_of(child), "") << "an exited process runs no program, whatever its comm says";
    EXPECT_FALSE(is_measured(child));
}

TEST_F(NamedChild, ProgramNamedLikeTheDeletedMarkKeepsItsName) {
    const std::string marked = folder + "/Probe (deleted)";
    fs::rename(program, marked);
    program = marked;
    end_child();
    child = spawn(program);
    ASSERT_GT(child, 0);
    EXPECT_EQ(name_of(child), "Probe (deleted)");
    fs::remove(program);
    EXPECT_EQ(name_of(child), "Probe (deleted)") << "removed, the kernel's mark goes and the name stays";
}

TEST_F(NamedChild, ExitedProcessFailsItsQueries) {
    const DWORD pid = static_cast<DWORD>(child);
    end_child();
    HANDLE process = OpenProcess(ACCESS, FALSE, pid);
    if (process)
        expect_queries_fail_and_handle_closes(process);
    EXPECT_EQ(open_process_handle_count(), 0);
}

TEST_F(NamedChild, ManyRoundsLeaveNoDescriptorOpen) {
    all_processes();  // the backend keeps one descriptor of /proc from here on
    const int before = open_descriptor_count();
    for (int round = 0; round < 500; ++round) {
        for (DWORD pid : {static_cast<DWORD>(child), static_cast<DWORD>(getpid()), 999999u}) {
            (void)name_of(pid);
            HANDLE process = OpenProcess(ACCESS, FALSE, pid);
            PROCESS_MEMORY_COUNTERS counters = {};
            (void)GetProcessMemoryInfo(process, &counters, sizeof counters);
            EXPECT_TRUE(CloseHandle(process));
        }
        all_processes();
        MEMORYSTATUSEX status = {};
        status.dwLength = sizeof status;
        EXPECT_TRUE(GlobalMemoryStatusEx(&status));
    }
    EXPECT_EQ(open_descriptor_count(), before);
    EXPECT_EQ(open_process_handle_count(), 0);
}

// Runs `job` in a child that has given up root's privileges, and returns
// what it wrote; "" when it could not give them up.
std::string output_as_nobody(void (*job)(int out)) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return "";
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        if (getuid() == 0 && (setgid(NOBODY_ID) != 0 || setuid(NOBODY_ID) != 0))
            _exit(1);
        job(pipe_ends[1]);
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string output;
    char chunk[256];
    for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<size_t>(got));
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return output;
}

// Pid 1 belongs to root: to anyone else its exe link is closed, its comm open.
void name_pid_1(int out) {
    char target[PATH_MAX];
    if (readlink("/proc/1/exe", target, sizeof target) >= 0 || errno != EACCES)
        return;
    const std::string report = name_of(1) + "\n" + (is_measured(1) ? "measured" : "not measured");
    (void)!write(out, report.data(), report.size());
}

TEST(LiveProc, OtherUsersProcessIsNamedByCommAndMeasured) {
    const std::string report = output_as_nobody(name_pid_1);
    if (report.empty())
        GTEST_SKIP() << "pid 1's exe link is readable here";
    std::ifstream comm("/proc/1/comm");
    std::string comm_name;
    std::getline(comm, comm_name);
    EXPECT_EQ(report, comm_name + "\nmeasured");
}

// Builds a folder chain deeper than PATH_MAX through descriptors, since its
// path cannot be given whole, and returns the deepest folder's descriptor.
int deep_folder(const std::string& top) {
    int dir = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string step(DEEP_STEP_LENGTH, 'd');
    for (size_t depth = 0; dir >= 0 && depth * DEEP_STEP_LENGTH <= PATH_MAX; ++depth) {
        const int next =
            mkdirat(dir, step.c_str(), 0700) == 0 ? openat(dir, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(dir);
        dir = next;
    }
    return dir;
}

TEST(LiveProc, ProgramDeeperThanPathMaxIsNamedInFullNotByComm) {
    const scratch_folder top{"deep"};
    const std::string name = "Deep Probe " + std::to_string(getpid()) + " named past comm";
    const int dir = deep_folder(top.path().string());
    ASSERT_GE(dir, 0);
    {
        std::ifstream from("/bin/sleep", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(from)), std::istreambuf_iterator<char>());
        const int to = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
        ASSERT_GE(to, 0);
        ASSERT_EQ(write(to, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(to);
    }
    int exec_done[2];
    ASSERT_EQ(pipe2(exec_done, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        char* const argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("600"), nullptr};
        execveat(dir, name.c_str(), argv, environ, 0);
        _exit(127);
    }
    close(exec_done[1]);
    char byte = 0;
    const ssize_t got = read(exec_done[0], &byte, 1);  // end of file once exec closed the pipe
    close(exec_done[0]);
    close(dir);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(name_of(static_cast<DWORD>(child)), name);
    EXPECT_TRUE(is_measured(static_cast<DWORD>(child)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Only a tool that walks by descriptors removes a tree this deep.
    EXPECT_EQ(std::system(("rm -rf '" + top.path().string() + "'").c_str()), 0);
}

TEST(LiveProc, SmallListComesBackFull) {
    DWORD ids[2] = {};
    DWORD bytes = 0;
    ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
    EXPECT_EQ(bytes, sizeof ids) << "this test and its parent are two processes already";
}

TEST(LiveProc, OwnProcessIsNamedAfterItsProgram) {
    const std::string program = fs::read_symlink("/proc/self/exe").filename();
    EXPECT_EQ(name_of(static_cast<DWORD>(getpid())), program);
}

struct memory_figures_read {
    uint64_t working_set;
    uint64_t private_usage;
};

memory_figures_read own_memory() {
    HANDLE process = OpenProcess(ACCESS, FALSE, static_cast<DWORD>(getpid()));
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    EXPECT_TRUE(process &&
                GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters));
    EXPECT_TRUE(CloseHandle(process));
    return {counters.WorkingSetSize, counters.PrivateUsage};
}

void touch_pages(const volatile char* memory, size_t bytes) {
    char sum = 0;
    for (size_t at = 0; at < bytes; at += static_cast<size_t>(sysconf(_SC_PAGESIZE)))
        sum = static_cast<char>(sum + memory[at]);
    (void)sum;
}

// Pages written in an anonymous mapping are the process's own; the pages of
// a file read through a mapping are in its working set, but the system may
// drop them at will: they are not private.
TEST(LiveProc, PrivateMemoryHoldsWrittenPagesAndNotAFileReadThroughAMapping) {
    const size_t bytes = 64 << 20;
    const double tolerance = 8 << 20;
    // Under AddressSanitizer the pages touched bring their shadow in too, an
    // eighth of their size, into the working set but not into private memory.
    const double working_set_tolerance = tolerance + bytes / 8;
    const memory_figures_read before = own_memory();
    char* written =
        static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(written, MAP_FAILED);
    (void)madvise(written, bytes, MADV_NOHUGEPAGE);
    std::memset(written, 1, bytes);
    const memory_figures_read after_writing = own_memory();
    EXPECT_NEAR(double(after_writing.private_usage - before.private_usage), double(bytes), tolerance);
    EXPECT_NEAR(double(after_writing.working_set - before.working_set), double(bytes), working_set_tolerance);

    char pattern[] = "/tmp/kelda_mapped_XXXXXX";
    const int file = mkstemp(pattern);
    ASSERT_GE(file, 0);
    (void)unlink(pattern);
    ASSERT_EQ(pwrite(file, written, bytes, 0), static_cast<ssize_t>(bytes));
    const char* mapped = static_cast<const char*>(mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, file, 0));
    ASSERT_NE(mapped, MAP_FAILED);
    touch_pages(mapped, bytes);
    const memory_figures_read after_reading = own_memory();
    EXPECT_NEAR(double(after_reading.working_set - after_writing.working_set), double(bytes), working_set_tolerance);
    EXPECT_NEAR(double(after_reading.private_usage), double(after_writing.private_usage), tolerance);
    EXPECT_NEAR(double(after_reading.private_usage),
                double(status_kb(getpid(), "RssAnon") + status_kb(getpid(), "VmSwap")) * 1024, tolerance);
    (void)munmap(const_cast<char*>(mapped), bytes);
    (void)close(file);
    (void)munmap(written, bytes);
}

TEST(LiveProc, MemoryLoadAgreesWithMeminfo) {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    std::ifstream meminfo("/proc/meminfo");
    uint64_t total = 0;
    uint64_t available = 0;
    for (std::string key, unit; meminfo >> key;) {
        uint64_t value = 0;
        meminfo >> value;
        std::getline(meminfo, unit);
        if (key == "MemTotal:")
            total = value;
        if (key == "MemAvailable:")
            available = value;
    }
    ASSERT_GT(total, 0u);
    EXPECT_NEAR(status.dwMemoryLoad, 100.0 * static_cast<double>(total - available) / static_cast<double>(total), 2.0);
    EXPECT_NEAR(static_cast<double>(status.ullTotalPhys), static_cast<double>(total) * 1024, 1.0);
    EXPECT_NEAR(memory_load_percent(), status.dwMemoryLoad, 2.0);
}

}  // namespace
