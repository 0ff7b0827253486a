#include "proclog/process_scan.h"

#include <cstdio>
#include <ctime>

static const char TIMESTAMP_FORMAT[] = "%Y-%m-%d %H:%M:%S";
// Stands in when the clock cannot be read as a four-digit local year, so the
// line keeps its columns.
static const char UNKNOWN_TIME[] = "0000-00-00 00:00:00";

void make_timestamp(char* out) {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local == nullptr || std::strftime(out, TIMESTAMP_SIZE, TIMESTAMP_FORMAT, local) == 0)
        std::snprintf(out, TIMESTAMP_SIZE, "%s", UNKNOWN_TIME);
}
