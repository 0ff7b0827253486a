// The log file under faults: for each thing that can stand in the log file's
// place or happen to it between ticks, whether the tick reports a failure
// (the refresh tick then shows the error box), that the writer returns at
// all, that logging resumes once the fault is gone, and that every log file
// is a sequence of whole headers and whole lines that keeps every earlier
// byte.
#include "proclog/log_file.h"

#include "platform/fake/fake_system.h"
#include "tests/support/log_fixture.h"
#include "tests/support/log_header_bytes.h"
#include "tests/support/posix_process_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An open or a write that waits (a FIFO without a reader) would hold the
// test for ever; the alarm ends it as a failure instead.
const unsigned WATCHDOG_SECONDS = 20;
const char TINY_FILE_SYSTEM_OPTIONS[] = "size=64k,mode=0700,uid=65534,gid=65534";
// More lines in one tick than a page of the tiny file system holds.
const DWORD MANY_PROCESSES = 200;
const char FILLER[] = "filler";
// Room under a file-size limit: less than any line or header.
const off_t FEW_BYTES = 10;

class LogFaults;

struct log_fault {
    const char* name;
    void (*make)(LogFaults&);
    void (*remove)(LogFaults&);
    bool reported;             // the tick fails, so the user sees the box
    bool on_tiny_file_system;  // a 64 KiB tmpfs, mounted when run as root
};

// Tests are named by their fault.
void PrintTo(const log_fault& fault, std::ostream* out) {
    *out << fault.name;
}

// The lines of `bytes`, each ended by CR LF, without their ends; whatever
// follows the last CR LF is left in `rest`.
std::vector<std::string> lines_of(const std::string& bytes, std::string& rest) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    rest = bytes.substr(start);
    return lines;
}

// Whole headers and whole lines, the first of them a header, each ended by
// CR LF; a fragment of either fails.
testing::AssertionResult whole_headers_and_lines(const std::string& bytes) {
    static const std::regex TABLE_LINE(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  .{24,}  [0-9 ]{10,}  [0-9]+)");
    static const std::regex TAB_LINE(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t[^\t]*\t[0-9]+\t[0-9]+)");
    std::string rest;
    const std::vector<std::string> table_header = lines_of(TABLE_HEADER_BYTES, rest);
    const std::vector<std::string> tab_header = lines_of(TAB_HEADER_BYTES, rest);
    const std::vector<std::string> lines = lines_of(bytes, rest);
    if (!rest.empty())
        return testing::AssertionFailure() << "ends in a piece of a line: '" << rest << "'";

    bool under_header = false;
    for (size_t k = 0; k < lines.size(); ++k) {
        auto header_follows = [&](const std::vector<std::string>& header) {
            for (size_t h = 1; h < header.size(); ++h)
                if (++k >= lines.size() || lines[k] != header[h])
                    return false;
            return true;
        };
        if (lines[k] == table_header[0] || lines[k] == tab_header[0]) {
            if (!header_follows(lines[k] == table_header[0] ? table_header : tab_header))
                return testing::AssertionFailure() << "piece of a header before line " << k + 1;
            under_header = true;
        } else if (!std::regex_match(lines[k], TABLE_LINE) && !std::regex_match(lines[k], TAB_LINE)) {
            return testing::AssertionFailure() << "line " << k + 1 << " is no whole line: '" << lines[k] << "'";
        } else if (!under_header) {
            return testing::AssertionFailure() << "line " << k + 1 << " comes before any header";
        }
    }
    return testing::AssertionSuccess();
}

class LogFaults : public LogTest, public testing::WithParamInterface<log_fault> {
public:
    // One tick's log step as the refresh tick takes it.
    void tick() {
        if (write_log(log, "calc.exe", log_format::table, records) != log_write_result::written)
            ++failures;
    }

    // Every regular file a log has been kept in, by name; a link is followed.
    static std::map<std::string, std::string> log_files() {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
            std::string name = entry.path().filename().string();
            std::error_code error;
            if (name.rfind(LOG_FILE_NAME, 0) == 0 && fs::is_regular_file(entry.path(), error))
                files[name] = file_bytes(entry.path());
        }
        return files;
    }

    // Writes to the filler until the file system refuses more.
    static void fill_file_system() {
        int filler = open(FILLER, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'x');
        while (write(filler, block.data(), block.size()) > 0)
            continue;
        close(filler);
    }

    // What a full file system does to a write, without root: the write past
    // the limit, `room` bytes beyond the log's end, is cut short and the next
    // one fails.
    void limit_file_size(off_t room) {
        struct stat status;
        ASSERT_EQ(stat(LOG_FILE_NAME, &status), 0);
        size_limit.set(static_cast<rlim_t>(status.st_size + room));
    }

    file_size_limit size_limit;
    int fifo_reader = -1;

protected:
    void SetUp() override {
        LogTest::SetUp();
        set_calc_process_table();
        if (GetParam().on_tiny_file_system)
            mount_tiny_file_system();
        if (IsSkipped() || HasFatalFailure())
            return;
        user.begin(folder->path());
        alarm(WATCHDOG_SECONDS);
    }

    void TearDown() override {
        alarm(0);
        size_limit.lift();
        if (fifo_reader >= 0)
            close(fifo_reader);
        user.end();
        leave_folder();
        if (mounted) {
            EXPECT_EQ(umount2(folder->path().c_str(), MNT_DETACH), 0);
        }
        LogTest::TearDown();
    }

private:
    // In a mount namespace of the test's own, so the mount goes with the
    // test's process whatever happens to it. The current folder is entered
    // again, so that it is the mounted one.
    void mount_tiny_file_system() {
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounting a tiny tmpfs needs root; skipped";
        }
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "no mount namespace of our own here (" << std::strerror(errno) << "); skipped";
        }
        ASSERT_EQ(mount("tmpfs", folder->path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, TINY_FILE_SYSTEM_OPTIONS), 0)
            << std::strerror(errno);
        mounted = true;
        fs::current_path(folder->path());
    }

    ordinary_user user;
    bool mounted = false;
};

// ---- The faults, each made after a first tick that logged as usual ----------

void rotate(LogFaults&) {
    ASSERT_EQ(rename(LOG_FILE_NAME, "kelda.log.1"), 0);
}
void remove_log(LogFaults&) {
    ASSERT_EQ(unlink(LOG_FILE_NAME), 0);
}
void nothing(LogFaults&) {}

void make_folder(LogFaults& test) {
    rotate(test);
    ASSERT_EQ(mkdir(LOG_FILE_NAME, 0755), 0);
}
void remove_folder(LogFaults&) {
    ASSERT_EQ(rmdir(LOG_FILE_NAME), 0);
}

void make_fifo(LogFaults& test) {
    rotate(test);
    ASSERT_EQ(mkfifo(LOG_FILE_NAME, 0600), 0);
}

// The reader holds the FIFO open but has stopped reading, and its pipe is
// full: a writer would wait in the write, and die of SIGPIPE once the
// reader went away.
void make_fifo_with_stalled_reader(LogFaults& test) {
    make_fifo(test);
    test.fifo_reader = open(LOG_FILE_NAME, O_RDWR | O_NONBLOCK);
    ASSERT_GE(test.fifo_reader, 0);
    const std::string block(4096, 'x');
    while (write(test.fifo_reader, block.data(), block.size()) > 0)
        continue;
}
void remove_fifo_with_stalled_reader(LogFaults& test) {
    close(test.fifo_reader);
    test.fifo_reader = -1;
    remove_log(test);
}

void make_socket(LogFaults& test) {
    rotate(test);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", LOG_FILE_NAME);
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener, 1), 0);
    close(listener);
}

void make_read_only_file(LogFaults&) {
    ASSERT_EQ(chmod(LOG_FILE_NAME, 0444), 0);
}
void make_file_writable(LogFaults&) {
    ASSERT_EQ(chmod(LOG_FILE_NAME, 0644), 0);
}

// A file already there could still be appended to; a new one cannot be made.
void make_read_only_folder(LogFaults& test) {
    rotate(test);
    ASSERT_EQ(chmod(".", 0555), 0);
}
void make_folder_writable(LogFaults&) {
    ASSERT_EQ(chmod(".", 0755), 0);
}

// The link leads into a folder that is not there; making the folder lets the
// open create the link's target.
void make_dangling_symlink(LogFaults& test) {
    rotate(test);
    ASSERT_EQ(symlink("logs/kelda.log", LOG_FILE_NAME), 0);
}
void make_link_target_folder(LogFaults&) {
    ASSERT_EQ(mkdir("logs", 0755), 0);
}

void make_symlink_to_dev_full(LogFaults& test) {
    rotate(test);
    ASSERT_EQ(symlink("/dev/full", LOG_FILE_NAME), 0);
}

// As a rotation that copies the file away and empties it in place.
void copy_and_truncate(LogFaults&) {
    fs::copy_file(LOG_FILE_NAME, "kelda.log.1");
    ASSERT_EQ(truncate(LOG_FILE_NAME, 0), 0);
}

// The next tick brings more lines than the file system has room for.
void fill_before_many_lines(LogFaults&) {
    std::vector<fake_process> table;
    for (DWORD pid = 1; pid <= MANY_PROCESSES; ++pid)
        table.push_back({pid, "calc.exe", ONE_MB, FAIL_NOTHING});
    fake_set_processes(table);
    LogFaults::fill_file_system();
}

// The log grows until a new run's header no longer fits in the page the file
// ends in; then the file system is filled and a new run begins.
void fill_before_header(LogFaults& test) {
    const off_t page = sysconf(_SC_PAGESIZE);
    const off_t header_size = static_cast<off_t>(std::strlen(TABLE_HEADER_BYTES));
    struct stat status;
    for (;;) {
        ASSERT_EQ(stat(LOG_FILE_NAME, &status), 0);
        if (page - status.st_size % page < header_size)
            break;
        test.tick();
    }
    ASSERT_EQ(test.failures, 0);
    LogFaults::fill_file_system();
    test.log = log_file{LOG_FILE_NAME};  // a new run, whose header is due
}
void remove_filler(LogFaults&) {
    ASSERT_EQ(unlink(FILLER), 0);
}

// The same two faults for any user: the next tick's lines, or a new run's
// header, get in only in part.
void limit_before_lines(LogFaults& test) {
    test.limit_file_size(FEW_BYTES);
}
void limit_before_header(LogFaults& test) {
    test.log = log_file{LOG_FILE_NAME};  // a new run, whose header is due
    test.limit_file_size(FEW_BYTES);
}
void lift_limit(LogFaults& test) {
    test.size_limit.lift();
}

const log_fault FAULTS[] = {
    {"FolderInItsPlace", make_folder, remove_folder, true, false},
    {"FifoWithoutReader", make_fifo, remove_log, true, false},
    {"FifoWithStalledReader", make_fifo_with_stalled_reader, remove_fifo_with_stalled_reader, true, false},
    {"Socket", make_socket, remove_log, true, false},
    {"ReadOnlyFile", make_read_only_file, make_file_writable, true, false},
    {"ReadOnlyFolder", make_read_only_folder, make_folder_writable, true, false},
    {"DanglingSymlink", make_dangling_symlink, make_link_target_folder, true, false},
    {"SymlinkToDevFull", make_symlink_to_dev_full, remove_log, true, false},
    {"TinyFileSystemFillsAmidLines", fill_before_many_lines, remove_filler, true, true},
    {"TinyFileSystemFillsAmidHeader", fill_before_header, remove_filler, true, true},
    {"FileSizeLimitReachedAmidLines", limit_before_lines, lift_limit, true, false},
    {"FileSizeLimitReachedAmidHeader", limit_before_header, lift_limit, true, false},
    {"DeletedBetweenTicks", remove_log, nothing, false, false},
    {"RotatedByRenaming", rotate, nothing, false, false},
    {"RotatedByCopyAndTruncate", copy_and_truncate, nothing, false, false},
};

TEST_P(LogFaults, ShowsTheBoxOrNotKeepsEveryByteAndResumes) {
    const log_fault& fault = GetParam();
    tick();
    ASSERT_EQ(failures, 0);
    fault.make(*this);
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> before = log_files();

    tick();
    tick();
    EXPECT_EQ(failures, fault.reported ? 2 : 0) << "ticks that showed the box";
    for (const auto& [name, bytes] : log_files()) {
        SCOPED_TRACE("during the fault: " + name);
        EXPECT_TRUE(whole_headers_and_lines(bytes));
        auto earlier = before.find(name);
        if (earlier == before.end())
            continue;
        EXPECT_EQ(bytes.compare(0, earlier->second.size(), earlier->second), 0) << "earlier bytes changed";
        if (fault.reported) {
            EXPECT_EQ(bytes.size(), earlier->second.size()) << "a failed tick left bytes behind";
        }
    }

    fault.remove(*this);
    ASSERT_FALSE(HasFatalFailure());
    const int failures_during_fault = failures;
    const std::map<std::string, std::string> during = log_files();
    tick();
    EXPECT_EQ(failures, failures_during_fault) << "logging did not resume";
    const std::map<std::string, std::string> after = log_files();
    ASSERT_EQ(after.count(LOG_FILE_NAME), 1u);
    for (const auto& [name, bytes] : after) {
        SCOPED_TRACE("after the fault: " + name);
        EXPECT_TRUE(whole_headers_and_lines(bytes));
        auto earlier = before.find(name);
        if (earlier != before.end()) {
            EXPECT_EQ(bytes.compare(0, earlier->second.size(), earlier->second), 0) << "earlier bytes changed";
        }
    }
    auto last = during.find(LOG_FILE_NAME);
    EXPECT_GT(after.at(LOG_FILE_NAME).size(), last == during.end() ? 0 : last->second.size())
        << "the tick after the fault added nothing";
}

INSTANTIATE_TEST_SUITE_P(Faults, LogFaults, testing::ValuesIn(FAULTS),
                         [](const testing::TestParamInfo<log_fault>& info) { return info.param.name; });

}  // namespace
