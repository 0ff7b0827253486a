// A log test on any system, in a folder of its own as the current folder,
// with one calc.exe whose working set tells the ticks apart.
#pragma once

#include "platform/fake/fake_system.h"
#include "proclog/log_file.h"
#include "tests/proclog/log_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

// The table line of tick `k`, whose calc.exe has a working set of k MB, with
// its time stamp as "<time>".
inline std::string tick_line(int k) {
    return "<time>  calc.exe                  300         " + std::to_string(k * 1024) + "\r\n";
}

class LogFolder : public testing::Test {
public:
    // Tick `k` of the run: the table as it stands then, and one tick's log
    // step as the refresh tick takes it; each that does not report the lines
    // written shows the box.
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
        previous_folder = std::filesystem::current_path();
        // A folder of its own: other runs of the suite may share the machine.
        folder = std::filesystem::temp_directory_path() / ("kelda-log-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_folder);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        fake_reset();
    }

    std::filesystem::path previous_folder;
    std::filesystem::path folder;
};
