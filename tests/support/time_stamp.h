// Whether a text is a log line's time stamp, "YYYY-MM-DD hh:mm:ss", and
// nothing else. Defined in log_fixture.cpp, beside the one regular
// expression of the time stamp.
#pragma once

#include <string>

bool is_time_stamp(const std::string& text);
