// Finding the processes of one name.
#pragma once

#include "proclog/name_match.h"
#include "proclog/process_record.h"

#include <vector>

// The first size of the process-id list. It grows, to twice its size each
// time a list comes back full, and keeps its size for the next scan, so that
// a steady process table is listed once a scan.
constexpr int MAX_PROCESS_IDS = 1024;
extern const char UNKNOWN_PROCESS_NAME[];

// Appends a record to `records` for every running process whose name matches
// `typed_name`, in the order of the process list.
void scan_processes(const char* typed_name, std::vector<process_record>& records);
