/*
 * Reads the memory load, repeating the last good reading when a query fails, and shows error boxes
 * under one caption.
 */
#include "platform/system_services.h"

static const char ERROR_BOX_CAPTION[] = "Orvane";
static const double LOAD_BEFORE_ANY_READING = 50.0;

static double last_memory_load = LOAD_BEFORE_ANY_READING;

double memory_load_percent() {
    MEMORYSTATUSEX status = {};
    // The call needs dwLength set to the structure's size first.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        last_memory_load = status.dwMemoryLoad;
    return last_memory_load;
}

void error_box(const char* text) {
    (void)MessageBoxA(nullptr, text, ERROR_BOX_CAPTION, MB_ICONERROR);
}
