// The marks on the picture's time axis: steps from a second to thousands of
// years, on the calendar's own boundaries (midnight, the first of a month,
// the first of January), and never more than a few labels whatever the span.
#pragma once

#include <string>
#include <vector>

// Enough marks to read a time off, few enough that labels never collide.
constexpr int MOST_TIME_TICKS = 7;

struct time_tick {
    long long local_seconds;
    std::string label;
};

// The marks between `first` and `last`, both included, in order.
std::vector<time_tick> time_ticks(long long first, long long last);
