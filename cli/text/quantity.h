// Durations, sizes and rates as a user types them on the command line and
// as kelda-log shows them to people.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// As typed: "90s", "5min", "2h"; "512KB", "1.5GB"; "50MB/h". A number is
// digits with an optional fraction, no sign; units are case-insensitive,
// sizes count in 1,024s as the log's kilobytes do, and a number without a
// unit is seconds or bytes. False for anything else, and for what is out of
// range: a duration of more than a hundred years, a size or a rate an hour
// of 2^64 KB or more.
bool read_duration(const std::string& text, long long& seconds);
bool read_size(const std::string& text, double& kilobytes);
bool read_rate(const std::string& text, double& kilobytes_per_hour);

// A unit that sizes are shown in, with the decimals a size in it gets.
struct size_unit {
    const char* name;
    uint64_t kilobytes;
    int decimals;
};
// KB, MB or GB: the largest in which `kilobytes` is still at least 1.
size_unit size_unit_for(double kilobytes);

// "512 KB", "12.3 MB", "1.25 GB": in the unit in which the size is at least 1.
std::string human_size(double kilobytes);
// The most that human_size writes, with a terminator.
constexpr size_t HUMAN_SIZE_SIZE = 68;
// The same written into `out` (HUMAN_SIZE_SIZE bytes), without a string to
// allocate: a report of many processes shows two sizes a row. Returns the
// length.
size_t write_human_size(double kilobytes, char* out);
// "+12.3 MB/h", "-512 KB/h".
std::string human_rate(double kilobytes_per_hour);
// "45 s", "5 min", "2 h", "1 h 30 min".
std::string human_duration(long long seconds);
// A span in at most two units, rounded down to the smaller, for a narrow
// column: "45s", "14m05s", "23h59m", "3d04h".
std::string short_duration(long long seconds);
