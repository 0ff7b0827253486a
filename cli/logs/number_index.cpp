#include "cli/logs/number_index.h"

// At most half full, so a probe mostly ends at its first or second slot.
static const size_t MOST_FILLED_SHARE = 2;
static const size_t FIRST_SLOTS = 64;

static void put(std::vector<uint64_t>& slots, uint64_t slot) {
    const size_t mask = slots.size() - 1;
    size_t k = static_cast<size_t>(slot >> 32) & mask;
    while (slots[k] != 0)
        k = (k + 1) & mask;
    slots[k] = slot;
}

// The slots keep the hash's low half, which places them in any table of
// fewer than 2^32 slots.
static void grow(number_index& index) {
    std::vector<uint64_t> slots(index.slots.empty() ? FIRST_SLOTS : 2 * index.slots.size(), 0);
    for (const uint64_t slot : index.slots)
        if (slot != 0)
            put(slots, slot);
    index.slots.swap(slots);
}

void add_number(number_index& index, size_t hash, size_t number) {
    if ((index.count + 1) * MOST_FILLED_SHARE > index.slots.size())
        grow(index);
    put(index.slots, static_cast<uint64_t>(static_cast<uint32_t>(hash)) << 32 | static_cast<uint32_t>(number + 1));
    ++index.count;
}
