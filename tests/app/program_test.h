// What every window test begins and ends with. A test program runs all its
// tests in one process, and much of what the window program sets lives as
// long as the process: the history, the interval, the toolkit's look and
// timers, and the windows start-up builds. Each test starts from the state of
// a new process and leaves nothing behind; the log's state is begun afresh by
// start_refresh_cycle, as Start does, in the tests that log.
#pragma once

#include "app/app.h"
#include "graph/refresh_interval.h"
#include "platform/fake/fake_system.h"
#include "tests/graph/fresh_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <cstdlib>

inline void start_program_state_afresh() {
    fake_reset();
    start_history_afresh();
    refresh_interval = DEFAULT_INTERVAL_SECONDS;
    // The toolkit keeps the look for the process and writes it into
    // FLTK_SCHEME, where the next start-up would find it.
    Fl::scheme("none");
    unsetenv("FLTK_SCHEME");
}

// The help and info windows too, which the program keeps until it ends, and
// the tick, which would otherwise fire in a later test.
inline void destroy_program_windows() {
    Fl::remove_timeout(refresh_tick);
    shut_down();
    delete help_window;
    help_window = nullptr;
    help_view = nullptr;
    delete info_window;
    info_window = nullptr;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { start_program_state_afresh(); }
    void TearDown() override { destroy_program_windows(); }
};
