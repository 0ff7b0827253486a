/*
 * Queries the system's memory load and keeps the last successful reading in a static, which is
 * returned whenever a query fails.
 */
#include "platform/memory_load.h"
#include "platform/win32_api.h"

static const double LOAD_BEFORE_ANY_READING = 50.0;

static double last_memory_load = LOAD_BEFORE_ANY_READING;

double memory_load_percent() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        last_memory_load = status.dwMemoryLoad;
    return last_memory_load;
}
