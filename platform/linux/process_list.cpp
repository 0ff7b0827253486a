// The process ids: the numeric entries of the root, which are processes (the
// threads live under each process's task folder).
#include "platform/linux/proc_root.h"
#include "platform/linux/proc_text.h"
#include "platform/win32_api.h"

#include <dirent.h>
#include <unistd.h>

// About 32 bytes an entry: one read covers some two thousand processes.
static const size_t DIRENT_BUFFER_SIZE = 64 * 1024;

alignas(dirent64) static char dirent_buffer[DIRENT_BUFFER_SIZE];

BOOL EnumProcesses(DWORD* ids, DWORD cb, DWORD* bytes_returned) {
    if (!ids || !bytes_returned)
        return FALSE;
    const int fd = proc_root_fd();
    if (fd < 0 || lseek(fd, 0, SEEK_SET) < 0)
        return FALSE;
    const size_t capacity = cb / sizeof(DWORD);
    size_t count = 0;
    while (count < capacity) {
        const ssize_t length = getdents64(fd, dirent_buffer, sizeof dirent_buffer);
        if (length < 0)
            return FALSE;
        if (length == 0)
            break;
        for (ssize_t offset = 0; offset < length && count < capacity;) {
            const dirent64* entry = reinterpret_cast<const dirent64*>(dirent_buffer + offset);
            DWORD pid = 0;
            if (parse_pid(entry->d_name, &pid))
                ids[count++] = pid;
            offset += entry->d_reclen;
        }
    }
    *bytes_returned = static_cast<DWORD>(count * sizeof(DWORD));
    return TRUE;
}
