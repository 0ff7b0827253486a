// How often a sample is taken, in whole seconds: the setup window's slider
// and the recorder's -i offer the same range and start from the same value.
#pragma once

constexpr int SHORTEST_INTERVAL_SECONDS = 1;
constexpr int LONGEST_INTERVAL_SECONDS = 60;
constexpr int DEFAULT_INTERVAL_SECONDS = 20;
