// The program started in-process as main starts it, against the fake system.
#pragma once

#include "app/app.h"
#include "platform/fake/fake_system.h"

#include <gtest/gtest.h>

#include <cstdlib>

// With the plastic look or, given an argument, the toolkit's plain one.
inline void start_program(bool plain_look = false) {
    static char program_name[] = "kelda";
    static char low_res[] = "low_res";
    static char* argv[] = {program_name, low_res, nullptr};
    fake_reset();
    unsetenv("FLTK_SCHEME");
    start_up(plain_look ? 2 : 1, argv);
}

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override { start_program(); }
    // As the program does once its event loop has returned.
    void TearDown() override { shut_down(); }
};
