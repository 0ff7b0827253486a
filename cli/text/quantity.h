// Durations, sizes and rates as a user types them on the command line:
// "90s", "5min", "2h"; "512KB", "1.5GB"; "50MB/h". A number is digits with
// an optional fraction, no sign; units are case-insensitive, sizes count in
// 1,024s as the log's kilobytes do, and a number without a unit is seconds
// or bytes. False for anything else.
#pragma once

#include <string>

bool read_duration(const std::string& text, long long& seconds);
bool read_size(const std::string& text, double& kilobytes);
bool read_rate(const std::string& text, double& kilobytes_per_hour);
