// How the log tests that run on POSIX systems begin: the calc.exe table and a
// fresh folder of their own.
#pragma once

#include "platform/fake/fake_system.h"
#include "proclog/log_file.h"
#include "tests/proclog/log_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

// `pattern` is mkdtemp's form; `previous_folder` is where the test began,
// to go back to. Callers check HasFatalFailure() after it.
inline void start_log_test(std::string pattern, std::string& previous_folder, std::string& folder) {
    fake_reset();
    set_calc_process_table();
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    previous_folder = here;
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
}
