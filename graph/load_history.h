// The newest memory-load samples behind the graph. Entries hold the load in
// percent minus 50, oldest first; no operation allocates.
#pragma once

constexpr int HISTORY_SIZE = 200;

extern double load_history[HISTORY_SIZE];
// How many of the newest entries the graph shows; starts at 1, at most 200.
// Read here, changed only through the calls below.
extern int history_count;
// The time the caption counts, in seconds.
extern double elapsed_seconds;

void clear_history();
void push_sample(double load_minus_offset);
// One more entry shown, up to HISTORY_SIZE.
void raise_history_count();
void add_elapsed_time(double seconds);
// The samples of the first expiry, taken back to back, take no time.
void reset_elapsed_time();
// Extremes of the newest history_count entries, each starting from 0.0.
double history_min();
double history_max();
