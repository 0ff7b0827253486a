// Finding the processes of one name.
#pragma once

#include "proclog/name_match.h"
#include "proclog/process_record.h"

#include <string>
#include <vector>

// The first size of the process-id list. It grows, to twice its size each
// time a list comes back full, and keeps its size for the next scan, so that
// a steady process table is listed once a scan.
constexpr int MAX_PROCESS_IDS = 1024;
extern const char UNKNOWN_PROCESS_NAME[];

// What a scan reads of each process it finds: the working set alone, as
// the window program's log needs, or private memory too, which costs a
// larger read a process.
enum class memory_figures { working_set, with_private };

// The names a scan looks for, as typed: the window program's one, or the
// recorder's several; and what it reads of the processes it finds.
struct typed_names {
    // The window program's one name.
    typed_names(const char* name) : names{name} {}
    typed_names(std::vector<std::string> list, memory_figures read = memory_figures::working_set)
        : names(std::move(list)), figures(read) {}
    std::vector<std::string> names;
    memory_figures figures = memory_figures::working_set;
};

// Appends a record to `records` for every running process whose name matches
// any of `wanted`, once however many it matches, in the order of the process
// list: one pass over the processes for all the names.
void scan_processes(const typed_names& wanted, std::vector<process_record>& records);
