// Naming a process: its exe link, or where only the link's permission is
// missing (another user's process without privileges) its comm.
#include "platform/linux/proc_root.h"
#include "platform/linux/proc_text.h"
#include "platform/linux/process_handles.h"
#include "platform/utf8_names.h"
#include "platform/win32_api.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A comm is at most 15 characters and a line feed; room for more costs nothing.
static const size_t COMM_READ_SIZE = 64;
static const size_t MAPS_READ_SIZE = 16 * 1024;
static const char EXE_FILE[] = "exe";
static const char COMM_FILE[] = "comm";
static const char MAPS_FILE[] = "maps";
static const char ROOT_FILE[] = "root";

// The first module of a process is its program; there is no other to name.
static char program_module;

static void keep_name(program_name* name, const char* text, size_t length) {
    name->start = static_cast<size_t>(text - name->buffer);
    name->length = length;
    name->state = NAME_READ;
}

// Whether the file that the process runs is still at the path its link
// shows, seen from the process's own root: then a " (deleted)" at its end is
// part of the file's name, not the kernel's mark.
static bool still_at_path(process_folder& folder, const char* target, size_t length) {
    struct stat running;
    if (fstatat(folder.fd, folder_file(folder, EXE_FILE), &running, 0) != 0)
        return false;
    std::string at_path(folder.path, folder.prefix_length);
    at_path.append(ROOT_FILE).append(target, length);
    struct stat there;
    return fstatat(folder.fd, at_path.c_str(), &there, 0) == 0 && there.st_dev == running.st_dev &&
           there.st_ino == running.st_ino;
}

static void name_from_link(process_folder& folder, const char* target, size_t length, program_name* name) {
    // Only a name that ends like the mark costs the extra look.
    const bool file_deleted = has_deleted_mark(target, length) && !still_at_path(folder, target, length);
    size_t name_length = 0;
    const char* start = program_name_from_link(target, length, file_deleted, &name_length);
    if (name_length > 0)
        keep_name(name, start, name_length);
}

static void name_from_comm(process_folder& folder, program_name* name) {
    char* comm = name->buffer;
    const ssize_t length = read_file_at(folder.fd, folder_file(folder, COMM_FILE), comm, COMM_READ_SIZE);
    if (length <= 0)
        return;
    const size_t name_length = program_name_from_comm(comm, static_cast<size_t>(length));
    if (name_length > 0)
        keep_name(name, comm, name_length);
}

// A program deeper than the kernel's path buffer has an exe link that cannot
// be read; its mapping in maps, found by the file's inode, shows the whole path.
static void name_from_maps(process_folder& folder, program_name* name) {
    struct stat running;
    if (fstatat(folder.fd, folder_file(folder, EXE_FILE), &running, 0) != 0)
        return;
    const int fd = openat(folder.fd, folder_file(folder, MAPS_FILE), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string maps;
    char chunk[MAPS_READ_SIZE];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        maps.append(chunk, static_cast<size_t>(got));
    (void)close(fd);
    for (size_t start = 0; start < maps.size();) {
        size_t end = maps.find('\n', start);
        if (end == std::string::npos)
            end = maps.size();
        uint64_t inode = 0;
        const char* path = nullptr;
        size_t path_length = 0;
        if (parse_maps_line(maps.data() + start, end - start, &inode, &path, &path_length) && inode == running.st_ino &&
            path_length > 0 && path[0] == '/') {
            size_t name_length = 0;
            const char* file = program_name_from_link(path, path_length, running.st_nlink == 0, &name_length);
            if (name_length > 0 && name_length <= sizeof name->buffer) {
                memcpy(name->buffer, file, name_length);
                keep_name(name, name->buffer, name_length);
            }
            return;
        }
        start = end + 1;
    }
}

void read_program_name(process_folder& folder, program_name* name) {
    name->state = NAME_UNREADABLE;
    char* target = name->buffer;
    const ssize_t length = readlinkat(folder.fd, folder_file(folder, EXE_FILE), target, sizeof name->buffer);
    if (length > 0 && length < static_cast<ssize_t>(sizeof name->buffer)) {
        name_from_link(folder, target, static_cast<size_t>(length), name);
        if (name->state == NAME_READ)
            return;
    }
    if (length < 0 && errno == ENOENT)
        return;  // no executable: a kernel thread, or a process that has exited
    if ((length < 0 && errno == ENAMETOOLONG) || length >= static_cast<ssize_t>(sizeof name->buffer))
        name_from_maps(folder, name);
    else
        name_from_comm(folder, name);
}

// Reads the name once per handle; the module and name queries share it.
static bool read_name(process_handle* handle) {
    if (handle->name.state == NAME_NOT_READ) {
        process_folder folder = folder_in_root(handle->pid);
        read_program_name(folder, &handle->name);
    }
    return handle->name.state == NAME_READ;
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
    const program_name& name = handle->name;
    return static_cast<DWORD>(copy_name(name.buffer + name.start, name.length, base_name, size));
}

// Linux names files in bytes, which the desktop writes in UTF-8 as the name
// field and the terminal do.
DWORD module_base_name_utf8(HANDLE process, HMODULE module, char* name, DWORD size) {
    return GetModuleBaseNameA(process, module, name, size);
}

std::vector<std::string> arguments_in_utf8(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}
