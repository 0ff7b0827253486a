// The program started in-process as main starts it, against the fake system.
#pragma once

#include "app/app.h"
#include "tests/app/program_test.h"

// With the plastic look or, given an argument, the toolkit's plain one.
inline void start_program(bool plain_look = false) {
    static char program_name[] = "kelda";
    static char low_res[] = "low_res";
    static char* argv[] = {program_name, low_res, nullptr};
    start_up(plain_look ? 2 : 1, argv);
}

class StartedProgram : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        start_program();
    }
};
