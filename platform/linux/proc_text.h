// Parsers for the text of /proc files. Each takes the text a reader got with
// one read and allocates nothing.
#pragma once

#include "platform/system_services.h"

#include <cstddef>
#include <cstdint>

// MemTotal and MemAvailable of a meminfo text, in kB. False when either is
// missing or malformed, MemTotal is 0, or a value in bytes would not fit in
// 64 bits.
bool parse_meminfo(const char* text, uint64_t* total_kb, uint64_t* available_kb);

// Used memory in whole percent, rounded, 0 to 100; total_kb must not be 0.
DWORD memory_load_from(uint64_t total_kb, uint64_t available_kb);

// The resident size in pages: the second field of a statm text.
bool parse_statm_resident(const char* text, uint64_t* resident_pages);

// A directory entry name that is a process id: decimal digits only, no
// leading zero, within 32 bits.
bool parse_pid(const char* name, DWORD* pid);

// The program's file name within an exe link target of `length` bytes: the
// last path component, without the " (deleted)" the kernel appends to a
// file that was removed. Sets *name_length; 0 when there is none.
const char* program_name_from_link(const char* target, size_t length, size_t* name_length);

// The length of a comm text without its trailing line feed.
size_t program_name_from_comm(const char* text, size_t length);

// Copies `length` bytes of `name` into `out` of `size` bytes, cut to fit,
// with a terminator; control characters become '?' so that no name can break
// a log line. Returns the characters written.
size_t copy_printable_name(const char* name, size_t length, char* out, size_t size);
