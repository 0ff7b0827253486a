/*
 * Keeps the process-table root path and a cached descriptor of it: set_proc_root replaces the path
 * and drops the descriptor, so proc_root_fd reopens the new root on next use, and each file read
 * goes through read_file_at.
 */
#include "platform/linux/proc_root.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

static char proc_root[PATH_MAX] = "/proc";
static int root_fd = -1;

bool set_proc_root(const char* path) {
    if (strlen(path) >= sizeof proc_root)
        return false;
    snprintf(proc_root, sizeof proc_root, "%s", path);
    if (root_fd >= 0)
        (void)close(root_fd);
    root_fd = -1;
    return true;
}

int proc_root_fd() {
    // A failed open leaves -1, so each later call tries again.
    if (root_fd < 0)
        root_fd = open(proc_root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return root_fd;
}

ssize_t read_proc_file(const char* relative, char* buffer, size_t size) {
    return read_file_at(proc_root_fd(), relative, buffer, size);
}

ssize_t read_file_at(int dir, const char* relative, char* buffer, size_t size) {
    if (dir < 0 || size == 0)
        return -1;
    const int fd = openat(dir, relative, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // At most size - 1 bytes, leaving room for the terminator; a longer file comes back cut short.
    const ssize_t length = read(fd, buffer, size - 1);
    (void)close(fd);
    if (length < 0)
        return -1;
    buffer[length] = '\0';
    return length;
}
