// The physical-memory load, as free(1) counts used memory.
#include "platform/linux/proc_root.h"
#include "platform/linux/proc_text.h"
#include "platform/win32_api.h"

// MemTotal and MemAvailable are the first lines; the whole file is about 1.5 KB.
static const size_t MEMINFO_READ_SIZE = 4096;

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX))
        return FALSE;
    char text[MEMINFO_READ_SIZE];
    uint64_t total_kb = 0;
    uint64_t available_kb = 0;
    if (read_proc_file("meminfo", text, sizeof text) <= 0 || !parse_meminfo(text, &total_kb, &available_kb))
        return FALSE;
    *status = MEMORYSTATUSEX{};
    status->dwLength = sizeof(MEMORYSTATUSEX);
    status->dwMemoryLoad = memory_load_from(total_kb, available_kb);
    status->ullTotalPhys = total_kb * BYTES_PER_KILOBYTE;
    status->ullAvailPhys = available_kb * BYTES_PER_KILOBYTE;
    return TRUE;
}
