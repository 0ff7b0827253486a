#include "graph/load_history.h"

double load_history[HISTORY_SIZE];
int history_count = 1;
double elapsed_seconds = 0.0;

void clear_history() {
    for (double& entry : load_history)
        entry = 0.0;
}

void push_sample(double load_minus_offset) {
    for (int i = 0; i + 1 < HISTORY_SIZE; ++i)
        load_history[i] = load_history[i + 1];
    load_history[HISTORY_SIZE - 1] = load_minus_offset;
}

void raise_history_count() {
    if (history_count < HISTORY_SIZE)
        ++history_count;
}

void add_elapsed_time(double seconds) {
    elapsed_seconds += seconds;
}

void reset_elapsed_time() {
    elapsed_seconds = 0.0;
}

// Both extremes start from 0.0, the 50 % line, so the spread between them
// always includes it; the one unwritten entry that the window reaches while
// the history fills is 0.0 as well and cannot change the result.
double history_min() {
    double lowest = 0.0;
    for (int i = HISTORY_SIZE - history_count; i < HISTORY_SIZE; ++i)
        if (lowest > load_history[i])
            lowest = load_history[i];
    return lowest;
}

double history_max() {
    double highest = 0.0;
    for (int i = HISTORY_SIZE - history_count; i < HISTORY_SIZE; ++i)
        if (load_history[i] > highest)
            highest = load_history[i];
    return highest;
}
