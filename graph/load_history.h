// The newest memory-load samples behind the graph. Entries hold the load in
// percent minus 50, oldest first; no operation allocates.
#pragma once

constexpr int HISTORY_SIZE = 200;

extern double load_history[HISTORY_SIZE];
// How many of the newest entries the graph shows; starts at 1, at most 200.
extern int history_count;
// The time the caption counts, in seconds.
extern double elapsed_seconds;

void clear_history();
void push_sample(double load_minus_offset);
// Extremes of the newest history_count entries, each starting from 0.0.
double history_min();
double history_max();
