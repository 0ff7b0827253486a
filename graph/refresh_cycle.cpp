#include "graph/refresh_cycle.h"

void refresh_tick(void*) {}
