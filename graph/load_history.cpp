#include "graph/load_history.h"

double load_history[HISTORY_SIZE];
int history_count = 1;
double elapsed_seconds = 0.0;

void clear_history() {}
void push_sample(double) {}
double history_min() { return 0.0; }
double history_max() { return 0.0; }
