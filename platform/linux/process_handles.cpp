#include "platform/linux/process_handles.h"

#include "platform/linux/proc_root.h"

// The scan holds one handle at a time; the rest is headroom.
static const int PROCESS_HANDLE_SLOTS = 8;

static process_handle handles[PROCESS_HANDLE_SLOTS];
static process_handle* last_closed = nullptr;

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

// Only the name's own bytes move: the buffer is a path's size.
static void keep_name_as_before(process_handle& handle) {
    const program_name& name = handle.name;
    program_name& before = handle.named_before;
    before.state = name.state;
    before.start = 0;
    before.length = 0;
    if (name.state != NAME_READ)
        return;
    before.length = name.length;
    memcpy(before.buffer, name.buffer + name.start, name.length);
}

// Access rights and inheritance have no meaning here: /proc checks each file
// when it is read, and a process that is gone fails its first query.
HANDLE OpenProcess(DWORD, BOOL, DWORD process_id) {
    // Reopening the process just closed takes the same slot, where its name
    // still is; nothing is copied for the processes opened only once.
    process_handle* reopened = last_closed;
    last_closed = nullptr;
    if (reopened && !reopened->open && reopened->pid == process_id) {
        reopened->open = true;
        keep_name_as_before(*reopened);
        reopened->name.state = NAME_NOT_READ;
        return reopened;
    }
    for (process_handle& handle : handles) {
        if (handle.open)
            continue;
        handle.open = true;
        handle.pid = process_id;
        handle.name.state = NAME_NOT_READ;
        handle.named_before.state = NAME_NOT_READ;
        return &handle;
    }
    return nullptr;
}

BOOL CloseHandle(HANDLE object) {
    process_handle* handle = find_process_handle(object);
    if (!handle)
        return FALSE;
    handle->open = false;
    last_closed = handle;
    return TRUE;
}

process_folder folder_in_root(DWORD pid) {
    process_folder folder;
    folder.fd = proc_root_fd();
    folder.prefix_length = format_pid_prefix(pid, folder.path);
    return folder;
}
