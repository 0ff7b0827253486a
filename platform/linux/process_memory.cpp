// The working set of a process: its resident size from statm.
#include "platform/linux/proc_root.h"
#include "platform/linux/proc_text.h"
#include "platform/linux/process_handles.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

// "<pid>/statm" with a 10-digit pid and its terminator.
static const size_t PID_PATH_SIZE = 32;
// Seven numbers of at most 20 digits, their separators and a line feed.
static const size_t STATM_READ_SIZE = 160;

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb) {
    process_handle* handle = find_process_handle(process);
    if (!handle || !counters || cb != sizeof(PROCESS_MEMORY_COUNTERS))
        return FALSE;
    char path[PID_PATH_SIZE];
    char statm[STATM_READ_SIZE];
    snprintf(path, sizeof path, "%u/statm", handle->pid);
    uint64_t resident_pages = 0;
    if (read_proc_file(path, statm, sizeof statm) <= 0 || !parse_statm_resident(statm, &resident_pages))
        return FALSE;
    const uint64_t page_size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (resident_pages > SIZE_MAX / page_size)
        return FALSE;
    *counters = PROCESS_MEMORY_COUNTERS{};
    counters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
    counters->WorkingSetSize = static_cast<SIZE_T>(resident_pages * page_size);
    return TRUE;
}
