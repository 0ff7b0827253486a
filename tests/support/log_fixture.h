// What the log tests share, on every system: the process tables they log
// from, a log's bytes read back with its time stamps masked, and the fixture
// that gives each test a scratch folder of its own as the current folder.
#pragma once

#include "platform/fake/fake_system.h"
#include "proclog/log_file.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

constexpr SIZE_T ONE_MB = 1024 * 1024;

// Two processes named calc.exe, in either case, and one that is not.
inline void set_calc_process_table() {
    fake_set_processes({{300, "calc.exe", 2 * ONE_MB, FAIL_NOTHING},
                        {12, "notepad.exe", ONE_MB, FAIL_NOTHING},
                        {41, "Calc.EXE", 3 * ONE_MB, FAIL_NOTHING}});
}

// Defined once, in log_fixture.cpp: a regular expression takes a sanitizer
// build some ten seconds of compiling in every file that uses one.
std::string file_bytes(const std::filesystem::path& path);
// Every time stamp as "<time>".
std::string without_times(const std::string& bytes);

// The table line of tick `k` (see LogTest::tick), with its time stamp as
// "<time>".
inline std::string tick_line(int k) {
    return "<time>  calc.exe                  300         " + std::to_string(k * 1024) + "\r\n";
}

// Each test in a scratch folder of its own as the current folder, where
// `log` writes kelda.log; the fake system starts and ends empty, since it
// keeps its handles until it is reset.
class LogTest : public testing::Test {
public:
    // Tick `k` of a run: one calc.exe whose working set of k MB tells the
    // ticks apart, and one tick's log step as the refresh tick takes it; each
    // that does not report the lines written would show the box.
    void tick(int k, log_format format = log_format::table) {
        fake_set_processes({{300, "calc.exe", static_cast<SIZE_T>(k) * ONE_MB, FAIL_NOTHING}});
        if (write_log(log, "calc.exe", format, records) != log_write_result::written)
            ++failures;
    }

    log_file log{LOG_FILE_NAME};
    std::vector<process_record> records;
    int failures = 0;

protected:
    void SetUp() override {
        fake_reset();
        folder.emplace("log");
        inside.emplace(folder->path());
    }
    void TearDown() override {
        leave_folder();
        folder.reset();
        fake_reset();
    }

    // Back in the folder the test began in; the scratch folder stays until
    // the test ends.
    void leave_folder() { inside.reset(); }

    std::optional<scratch_folder> folder;

private:
    std::optional<inside_folder> inside;
};
