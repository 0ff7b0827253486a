// Where the backend reads the process table: /proc, or a small tree a test
// builds in a temporary folder. One setting for the whole process.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Points the backend at another tree; the next call opens it. False when the
// path does not fit, and the setting stays as it was.
bool set_proc_root(const char* path);

// The directory descriptor of the root, opened on first use and kept open so
// that each pass over the process table costs no open; -1 when it cannot be
// opened.
int proc_root_fd();

// Reads `<dir>/<relative>` with a single read into `buffer` and terminates
// it; returns the bytes read, or -1.
ssize_t read_file_at(int dir, const char* relative, char* buffer, size_t size);

// The same, relative to the root.
ssize_t read_proc_file(const char* relative, char* buffer, size_t size);
