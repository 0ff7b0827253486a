// Naming a process: its exe link, or where that cannot be read (another
// user's process without privileges, a kernel thread, a zombie) its comm.
#include "platform/linux/proc_root.h"
#include "platform/linux/proc_text.h"
#include "platform/linux/process_handles.h"

#include <cstdio>
#include <limits.h>
#include <unistd.h>

// "<pid>/comm" with a 10-digit pid and its terminator.
static const size_t PID_PATH_SIZE = 32;
// A comm is at most 15 characters and a line feed; room for more costs nothing.
static const size_t COMM_READ_SIZE = 64;

// The first module of a process is its program; there is no other to name.
static char program_module;

static bool name_from_exe_link(process_handle* handle) {
    char path[PID_PATH_SIZE];
    char target[PATH_MAX];
    snprintf(path, sizeof path, "%u/exe", handle->pid);
    const ssize_t length = readlinkat(proc_root_fd(), path, target, sizeof target);
    // A target that fills the buffer may have been cut, and its last
    // component with it.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof target))
        return false;
    size_t name_length = 0;
    const char* name = program_name_from_link(target, static_cast<size_t>(length), &name_length);
    if (name_length == 0)
        return false;
    handle->name_length = copy_printable_name(name, name_length, handle->name, sizeof handle->name);
    return true;
}

static bool name_from_comm(process_handle* handle) {
    char path[PID_PATH_SIZE];
    char comm[COMM_READ_SIZE];
    snprintf(path, sizeof path, "%u/comm", handle->pid);
    const ssize_t length = read_proc_file(path, comm, sizeof comm);
    if (length <= 0)
        return false;
    const size_t name_length = program_name_from_comm(comm, static_cast<size_t>(length));
    if (name_length == 0)
        return false;
    handle->name_length = copy_printable_name(comm, name_length, handle->name, sizeof handle->name);
    return true;
}

// Reads the name once per handle; the module and name queries share it.
static bool read_name(process_handle* handle) {
    if (handle->name_state == NAME_NOT_READ)
        handle->name_state = (name_from_exe_link(handle) || name_from_comm(handle))
            ? NAME_READ : NAME_UNREADABLE;
    return handle->name_state == NAME_READ;
}

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, DWORD* bytes_needed) {
    process_handle* handle = find_process_handle(process);
    if (!handle || !read_name(handle))
        return FALSE;
    if (modules && cb >= sizeof(HMODULE))
        modules[0] = reinterpret_cast<HMODULE>(&program_module);
    if (bytes_needed)
        *bytes_needed = sizeof(HMODULE);
    return TRUE;
}

// Every module handle names the program, as the only module there is.
DWORD GetModuleBaseNameA(HANDLE process, HMODULE, LPSTR base_name, DWORD size) {
    process_handle* handle = find_process_handle(process);
    if (!handle || !base_name || size == 0 || !read_name(handle))
        return 0;
    return static_cast<DWORD>(copy_printable_name(handle->name, handle->name_length, base_name, size));
}
