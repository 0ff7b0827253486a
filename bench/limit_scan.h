// The practical limit of a scan by name over /proc, written as plainly as the
// kernel allows: one getdents64 pass, one readlinkat of <pid>/exe a process,
// one statm read a match. Anything the program's own scan does beyond this
// is overhead that the comparison shows.
#pragma once

// Visits every process, adds the resident pages of those whose program file
// is called `typed_name` (case folded, white space ignored) to
// `resident_pages`, and returns how many processes it visited, or -1 when
// /proc cannot be read.
int limit_scan(const char* typed_name, unsigned long long& resident_pages);
