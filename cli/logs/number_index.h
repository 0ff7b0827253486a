// Numbers (places in a list held elsewhere) found by a hash and an equality
// test of the caller's, in one array probed in turn. A log of many names
// looks up a name and a process at every line and adds one at most lines:
// a map's node for each would be an allocation for each, and memory brought
// in for each beside what the list holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t NOT_INDEXED = static_cast<size_t>(-1);

struct number_index {
    // Each slot the hash's low half in its high half, and the number plus
    // one in its low half; 0 when empty. A list of 2^32 series would need
    // far more memory than a machine has.
    std::vector<uint64_t> slots;
    size_t count = 0;
};

// The number whose entry has this hash and passes `equal` (called with the
// number), or NOT_INDEXED.
template <typename Equal>
size_t find_number(const number_index& index, size_t hash, Equal equal) {
    if (index.slots.empty())
        return NOT_INDEXED;
    const size_t mask = index.slots.size() - 1;
    for (size_t k = hash & mask;; k = (k + 1) & mask) {
        const uint64_t slot = index.slots[k];
        if (slot == 0)
            return NOT_INDEXED;
        const size_t number = static_cast<uint32_t>(slot) - 1;
        if (static_cast<uint32_t>(slot >> 32) == static_cast<uint32_t>(hash) && equal(number))
            return number;
    }
}

// Adds a number not yet in the index.
void add_number(number_index& index, size_t hash, size_t number);
