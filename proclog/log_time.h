// The time stamp of a log line: local time as "%Y-%m-%d %H:%M:%S".
#pragma once

#include <ctime>

constexpr int TIMESTAMP_SIZE = 20;
constexpr int TIMESTAMP_LENGTH = TIMESTAMP_SIZE - 1;
// As strftime takes it; the reader of the log shows times in it too.
extern const char TIMESTAMP_FORMAT[];

// Writes the local time of `time` into `out` (TIMESTAMP_SIZE bytes).
void format_timestamp(std::time_t time, char* out);
