// Memory sizes count in steps of 1,024, as the system reports them, the log
// writes them and kelda-log reads and shows them: a kilobyte is 1,024 bytes,
// a megabyte 1,024 kilobytes.
#pragma once

#include <cstdint>

constexpr uint64_t SIZE_UNIT_STEP = 1024;
constexpr uint64_t BYTES_PER_KILOBYTE = SIZE_UNIT_STEP;
constexpr uint64_t BYTES_PER_MEGABYTE = BYTES_PER_KILOBYTE * SIZE_UNIT_STEP;
constexpr uint64_t KILOBYTES_PER_MEGABYTE = SIZE_UNIT_STEP;
constexpr uint64_t KILOBYTES_PER_GIGABYTE = KILOBYTES_PER_MEGABYTE * SIZE_UNIT_STEP;
constexpr uint64_t KILOBYTES_PER_TERABYTE = KILOBYTES_PER_GIGABYTE * SIZE_UNIT_STEP;
