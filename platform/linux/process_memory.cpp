// The working set of a process: its resident size from statm, read through
// a descriptor of the process's folder that pins it.
#include "platform/linux/proc_root.h"
#include "platform/linux/proc_text.h"
#include "platform/linux/process_handles.h"
#include "platform/win32_api.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

// Seven numbers of at most 20 digits, their separators and a line feed.
static const size_t STATM_READ_SIZE = 160;
static const char STATM_FILE[] = "statm";

// Whether the pinned process is the one the handle named: it still runs a
// program, and that program has the name read before, if one was. A pid
// that was taken over in between names another program or none.
static bool still_the_named_process(process_folder& pinned, const process_handle* handle) {
    static program_name now;
    read_program_name(pinned, &now);
    if (now.state != NAME_READ)
        return false;
    if (handle->name.state == NAME_READ)
        return same_name(now, handle->name);
    if (handle->named_before.state == NAME_READ)
        return same_name(now, handle->named_before);
    return true;
}

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb) {
    process_handle* handle = find_process_handle(process);
    if (!handle || !counters || cb != sizeof(PROCESS_MEMORY_COUNTERS))
        return FALSE;
    // A process that had no program when it was named has no working set.
    if (handle->name.state == NAME_UNREADABLE || handle->named_before.state == NAME_UNREADABLE)
        return FALSE;
    process_folder in_root = folder_in_root(handle->pid);
    process_folder pinned = {};
    pinned.fd = openat(in_root.fd, in_root.path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (pinned.fd < 0)
        return FALSE;
    char statm[STATM_READ_SIZE];
    uint64_t size_pages = 0;
    uint64_t resident_pages = 0;
    // The size first, the name after: a process whose program is still
    // there after statm was read had its memory when it was read.
    const bool measured = read_file_at(pinned.fd, STATM_FILE, statm, sizeof statm) > 0 &&
                          parse_statm(statm, &size_pages, &resident_pages) && size_pages > 0 &&
                          still_the_named_process(pinned, handle);
    (void)close(pinned.fd);
    const uint64_t page_size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (!measured || resident_pages > SIZE_MAX / page_size)
        return FALSE;
    *counters = PROCESS_MEMORY_COUNTERS{};
    counters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
    counters->WorkingSetSize = static_cast<SIZE_T>(resident_pages * page_size);
    return TRUE;
}
