#include "proclog/log_time.h"

#include <cstdio>

const char TIMESTAMP_FORMAT[] = "%Y-%m-%d %H:%M:%S";
// Stands in when the time cannot be shown as a four-digit local year, so the
// line keeps its columns.
static const char UNKNOWN_TIME[] = "0000-00-00 00:00:00";

void format_timestamp(std::time_t time, char* out) {
    const std::tm* local = std::localtime(&time);
    if (local == nullptr || std::strftime(out, TIMESTAMP_SIZE, TIMESTAMP_FORMAT, local) == 0)
        std::snprintf(out, TIMESTAMP_SIZE, "%s", UNKNOWN_TIME);
}
