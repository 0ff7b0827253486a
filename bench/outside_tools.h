// The other tools that find processes by name, run as a user would run them
// and charged what the kernel accounts to them.
#pragma once

// Runs `argv` (null-terminated) to its end with its output discarded and
// returns the user plus system CPU time it took, in milliseconds, or a
// negative number when it could not be run.
double tool_cpu_ms(char* const argv[]);

// A Python process that scans with psutil each time it is asked, so its
// start-up stays out of the measurement; `script` is bench/psutil_scan.py.
bool start_psutil_scanner(const char* script, const char* typed_name);
// The CPU time of one psutil scan, in milliseconds, or a negative number.
double psutil_scan_ms();
void stop_psutil_scanner();

// Instructions that callgrind counts inside the function `counted_function`
// while `argv` runs, or 0 when valgrind is missing or fails.
unsigned long long callgrind_instructions(char* const argv[], const char* counted_function);
