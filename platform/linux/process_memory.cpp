// The working set of a process, and its private memory when asked: read
// through a descriptor of the process's folder that pins it.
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
// A status text is some 1,500 bytes; its memory lines come before its
// longest, the lists of signals and of processors, and after its groups,
// which are long only for a process in very many groups.
static const size_t STATUS_READ_SIZE = 4096;
static const char STATUS_FILE[] = "status";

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

// The resident size and private memory from status: one read of a longer
// text, which only a query that asks for private memory pays for.
static bool read_status_memory(int folder, uint64_t* resident_bytes, uint64_t* private_bytes) {
    char status[STATUS_READ_SIZE];
    uint64_t resident_kb = 0;
    uint64_t private_kb = 0;
    if (read_file_at(folder, STATUS_FILE, status, sizeof status) <= 0 ||
        !parse_status_memory(status, &resident_kb, &private_kb))
        return false;
    *resident_bytes = resident_kb * BYTES_PER_KILOBYTE;
    *private_bytes = private_kb * BYTES_PER_KILOBYTE;
    return true;
}

// The resident size from statm, which is short and cheap for the kernel to
// write.
static bool read_statm_memory(int folder, uint64_t* resident_bytes) {
    char statm[STATM_READ_SIZE];
    uint64_t size_pages = 0;
    uint64_t resident_pages = 0;
    if (read_file_at(folder, STATM_FILE, statm, sizeof statm) <= 0 ||
        !parse_statm(statm, &size_pages, &resident_pages) || size_pages == 0)
        return false;
    const uint64_t page_size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (resident_pages > UINT64_MAX / page_size)
        return false;
    *resident_bytes = resident_pages * page_size;
    return true;
}

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb) {
    process_handle* handle = find_process_handle(process);
    const bool with_private = cb == sizeof(PROCESS_MEMORY_COUNTERS_EX);
    if (!handle || !counters || (cb != sizeof(PROCESS_MEMORY_COUNTERS) && !with_private))
        return FALSE;
    // A process that had no program when it was named has no working set.
    if (handle->name.state == NAME_UNREADABLE || handle->named_before.state == NAME_UNREADABLE)
        return FALSE;
    process_folder in_root = folder_in_root(handle->pid);
    process_folder pinned = {};
    pinned.fd = openat(in_root.fd, in_root.path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (pinned.fd < 0)
        return FALSE;
    uint64_t resident_bytes = 0;
    uint64_t private_bytes = 0;
    // The size first, the name after: a process whose program is still
    // there after its memory was read had that memory when it was read.
    const bool measured = (with_private ? read_status_memory(pinned.fd, &resident_bytes, &private_bytes)
                                        : read_statm_memory(pinned.fd, &resident_bytes)) &&
                          still_the_named_process(pinned, handle);
    (void)close(pinned.fd);
    if (!measured || resident_bytes > SIZE_MAX || private_bytes > SIZE_MAX)
        return FALSE;
    if (with_private) {
        PROCESS_MEMORY_COUNTERS_EX* extended = reinterpret_cast<PROCESS_MEMORY_COUNTERS_EX*>(counters);
        *extended = PROCESS_MEMORY_COUNTERS_EX{};
        extended->PrivateUsage = static_cast<SIZE_T>(private_bytes);
    } else {
        *counters = PROCESS_MEMORY_COUNTERS{};
    }
    counters->cb = cb;
    counters->WorkingSetSize = static_cast<SIZE_T>(resident_bytes);
    return TRUE;
}
