// The load history as a new process has it. The program fills the history
// once a run and never starts it again, but a test program runs all its
// tests in one process, so every test that samples begins from here.
#pragma once

#include "graph/load_history.h"

inline void start_history_afresh() {
    clear_history();
    history_count = 1;
    elapsed_seconds = 0.0;
}
