// Parsers for the text of /proc files. Each takes the text a reader got with
// one read and allocates nothing.
#pragma once

#include "platform/size_units.h"
#include "platform/win32_api.h"

#include <cstddef>
#include <cstdint>

// MemTotal and MemAvailable of a meminfo text, in kB. False when either is
// missing or malformed, MemTotal is 0, or a value in bytes would not fit in
// 64 bits.
bool parse_meminfo(const char* text, uint64_t* total_kb, uint64_t* available_kb);

// Used memory in whole percent, rounded, 0 to 100; total_kb must not be 0.
DWORD memory_load_from(uint64_t total_kb, uint64_t available_kb);

// The total and the resident size in pages: the first two fields of a statm
// text. A process without memory of its own (a kernel thread, or one that
// has exited) shows a total of 0.
bool parse_statm(const char* text, uint64_t* size_pages, uint64_t* resident_pages);

// A directory entry name that is a process id: decimal digits only, no
// leading zero, within 32 bits.
bool parse_pid(const char* name, DWORD* pid);

// Writes "<pid>/" and a terminator into `out` (PID_PREFIX_SIZE bytes) and
// returns its length: the path of a process's folder, relative to the root.
constexpr size_t PID_PREFIX_SIZE = 12;
size_t format_pid_prefix(DWORD pid, char* out);

// Whether an exe link target ends in the " (deleted)" that the kernel
// appends to a removed file; a file may also be named so.
bool has_deleted_mark(const char* target, size_t length);

// The program's file name within an exe link target of `length` bytes: the
// last path component, without the " (deleted)" mark when `file_deleted`.
// Sets *name_length; 0 when there is none.
const char* program_name_from_link(const char* target, size_t length, bool file_deleted, size_t* name_length);

// One line of a maps text, without its line feed: the inode and the path of
// the mapped file (empty for an anonymous mapping). False when malformed.
bool parse_maps_line(const char* line, size_t length, uint64_t* inode, const char** path, size_t* path_length);

// The length of a comm text without its trailing line feed.
size_t program_name_from_comm(const char* text, size_t length);

// Copies `length` bytes of `name` into `out` of `size` bytes, cut to fit,
// with a terminator, and returns the characters written. Every byte stays
// as the system gave it: the name is matched as it is.
size_t copy_name(const char* name, size_t length, char* out, size_t size);
