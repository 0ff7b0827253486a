// Process handles: a small fixed table. A handle is a slot that records the
// process id and the name read through it, so opening costs no system call
// and naming a process costs one.
#pragma once

#include "platform/system_services.h"

#include <limits.h>

enum process_name_state { NAME_NOT_READ, NAME_READ, NAME_UNREADABLE };

struct process_handle {
    bool open;
    DWORD pid;
    process_name_state name_state;
    size_t name_length;
    char name[NAME_MAX + 1];  // a file name; control characters already replaced
};

// The slot behind `object`, or null when it is not an open process handle.
process_handle* find_process_handle(HANDLE object);

// How many handles are open now; every OpenProcess is matched by a CloseHandle.
int open_process_handle_count();
