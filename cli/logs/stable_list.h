// A list that never moves what it holds as it grows, in blocks of a fixed
// power of two, so that an element is found by a shift and a mask. A tick
// of many names adds a series for each process and each name: a vector
// would copy them all at each doubling, bringing in fresh pages for twice
// what it keeps, and a deque's blocks hold a count that is no power of two,
// found by a division at every look-up of every line.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class stable_list {
public:
    size_t size() const { return count; }
    T& operator[](size_t k) { return blocks[k >> BLOCK_BITS][k & (BLOCK_SIZE - 1)]; }
    const T& operator[](size_t k) const { return blocks[k >> BLOCK_BITS][k & (BLOCK_SIZE - 1)]; }
    T& back() { return (*this)[count - 1]; }
    // A new element at the end, as T() makes it.
    T& emplace_back() {
        if ((count & (BLOCK_SIZE - 1)) == 0)
            blocks.push_back(std::make_unique<T[]>(BLOCK_SIZE));
        return (*this)[count++];
    }

private:
    // Small enough that a log of a few series holds little room unused.
    static constexpr size_t BLOCK_BITS = 6;
    static constexpr size_t BLOCK_SIZE = size_t(1) << BLOCK_BITS;
    std::vector<std::unique_ptr<T[]>> blocks;
    size_t count = 0;
};
