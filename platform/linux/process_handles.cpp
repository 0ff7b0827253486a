#include "platform/linux/process_handles.h"

// The scan holds at most two handles at a time; the rest is headroom.
static const int PROCESS_HANDLE_SLOTS = 16;

static process_handle handles[PROCESS_HANDLE_SLOTS];

process_handle* find_process_handle(HANDLE object) {
    for (process_handle& handle : handles)
        if (object == &handle && handle.open)
            return &handle;
    return nullptr;
}

int open_process_handle_count() {
    int count = 0;
    for (const process_handle& handle : handles)
        count += handle.open ? 1 : 0;
    return count;
}

// Access rights and inheritance have no meaning here: /proc checks each file
// when it is read, and a process that is gone fails its first query.
HANDLE OpenProcess(DWORD, BOOL, DWORD process_id) {
    for (process_handle& handle : handles) {
        if (handle.open)
            continue;
        handle.open = true;
        handle.pid = process_id;
        handle.name_state = NAME_NOT_READ;
        handle.name_length = 0;
        handle.name[0] = '\0';
        return &handle;
    }
    return nullptr;
}

BOOL CloseHandle(HANDLE object) {
    process_handle* handle = find_process_handle(object);
    if (!handle)
        return FALSE;
    handle->open = false;
    return TRUE;
}
