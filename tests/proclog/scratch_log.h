// The log tests on POSIX systems beside the fault table: a scratch folder of
// their own as the current folder, a table of one calc.exe whose working set
// tells the ticks apart, and what a test changes in the process (its user,
// its file-size limit) put back afterwards.
#pragma once

#include "platform/fake/fake_system.h"
#include "proclog/log_file.h"
#include "tests/proclog/log_fixture.h"
#include "tests/proclog/log_folder.h"
#include "tests/proclog/log_test_start.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

class ScratchLog : public testing::Test {
public:
    // Tick `k` of the run: the table as it stands then, and one tick's log
    // step as the refresh tick takes it; each that does not report the lines
    // written shows the box.
    void tick(int k, log_format format = log_format::table) {
        fake_set_processes({{300, "calc.exe", static_cast<SIZE_T>(k) * ONE_MB, FAIL_NOTHING}});
        if (write_log(log, "calc.exe", format, records) != log_write_result::written)
            ++failures;
    }

    // Run as root, the test goes on as an ordinary user, for whom a
    // read-only file is what it says.
    void become_ordinary_user() {
        if (geteuid() != 0)
            return;
        ASSERT_EQ(chown(folder.c_str(), ORDINARY_USER, ORDINARY_GROUP), 0);
        ASSERT_EQ(setegid(ORDINARY_GROUP), 0);
        ASSERT_EQ(seteuid(ORDINARY_USER), 0);
        dropped_root = true;
    }

    // A write that would take a file past `bytes` fails with EFBIG, as it
    // does in the programs, which survive the signal it raises.
    void limit_file_size(rlim_t bytes) {
        if (!limited) {
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
            ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &saved_action), 0);
            limited = true;
        }
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_limit;
        lowered.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    void lift_file_size_limit() {
        if (!limited)
            return;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        EXPECT_EQ(sigaction(SIGXFSZ, &saved_action, nullptr), 0);
        limited = false;
    }

    log_file log{LOG_FILE_NAME};
    std::vector<process_record> records;
    int failures = 0;

protected:
    void SetUp() override {
        start_log_test("/tmp/kelda-scratch-log-XXXXXX", previous_folder, folder);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }

    void TearDown() override {
        lift_file_size_limit();
        if (dropped_root) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
        EXPECT_EQ(chdir(previous_folder.c_str()), 0);
        std::error_code error;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(folder, error);
        fake_reset();
    }

    std::string folder;

private:
    static const uid_t ORDINARY_USER = 65534;
    static const gid_t ORDINARY_GROUP = 65534;

    std::string previous_folder;
    bool dropped_root = false;
    bool limited = false;
    rlimit saved_limit = {};
    struct sigaction saved_action = {};
};
