// Process handles: a small fixed table. A handle is a slot that records the
// process id and the name read through it, so opening costs no system call
// and naming a process costs one.
#pragma once

#include "platform/linux/proc_text.h"
#include "platform/win32_api.h"

#include <limits.h>
#include <string.h>

enum process_name_state { NAME_NOT_READ, NAME_READ, NAME_UNREADABLE };

// The name is read into the buffer and found there, as the last component
// of an exe link's target for instance, so naming copies nothing.
struct program_name {
    process_name_state state;
    size_t start;
    size_t length;
    char buffer[PATH_MAX];
};

struct process_handle {
    bool open;
    DWORD pid;
    program_name name;  // read through this handle
    // When a handle is opened for the pid whose handle was closed just
    // before, as the scan does for a process whose name matched: the name
    // read then. The memory query checks that it still names the process,
    // so a pid taken over in between gets no line under the earlier name.
    program_name named_before;
};

// The slot behind `object`, or null when it is not an open process handle.
process_handle* find_process_handle(HANDLE object);

// How many handles are open now; every OpenProcess is matched by a CloseHandle.
int open_process_handle_count();

// The files of one process: either the root with "<pid>/" before each file
// name, or a descriptor of the process's own folder, which stays with that
// process even when its pid is taken over by another.
struct process_folder {
    int fd;
    size_t prefix_length;
    char path[PID_PREFIX_SIZE + sizeof "comm"];
};

process_folder folder_in_root(DWORD pid);

// The path of `file` in the folder, relative to its descriptor. The file
// name's size is known when compiling, so the copy is a move or two.
template <size_t file_size>
const char* folder_file(process_folder& folder, const char (&file)[file_size]) {
    static_assert(file_size <= sizeof folder.path - PID_PREFIX_SIZE + 1, "a file of the process folder");
    memcpy(folder.path + folder.prefix_length, file, file_size);
    return folder.path;
}

// Names the process: the last component of its exe link; where the link
// may not be read (another user's process), its comm. A process without an
// executable (a kernel thread, or one that has exited) has no name. The name
// keeps every byte as the system gives it.
void read_program_name(process_folder& folder, program_name* name);

inline bool same_name(const program_name& a, const program_name& b) {
    return a.length == b.length && memcmp(a.buffer + a.start, b.buffer + b.start, a.length) == 0;
}
