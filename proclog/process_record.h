// What the scan finds of one process: the figures that a log line, a metric
// or a report is made of.
#pragma once

#include <cstdint>
#include <ctime>

constexpr int PROCESS_NAME_SIZE = 260;

struct process_record {
    // When its memory was read.
    std::time_t time;
    uint32_t pid;
    // As the platform spells it, terminated; matched and shown as it is.
    char name[PROCESS_NAME_SIZE];
    uint64_t working_set_bytes;
    // Memory that is the process's own (on Linux its anonymous resident
    // pages and its swapped ones; on Windows its private bytes): what a
    // leak grows, where the working set also counts file pages the system
    // may drop at will. Read only when the scan is asked for it; 0 else.
    uint64_t private_bytes;
};
