#include "proclog/process_scan.h"

void scan_processes(const char*, std::string&, bool) {}
