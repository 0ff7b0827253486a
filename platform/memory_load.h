// How full the system's physical memory is, as the window's graph and the
// recorder's metrics show it.
#pragma once

// The physical-memory load in whole percent, 0 to 100. When the system
// refuses the query it repeats the last load it read (50 before any), so a
// failed query draws a flat line and never moves the graph's zoom.
double memory_load_percent();
