// The index that finds a name's or a process's number: every number added
// is found again, through collisions and as the table grows, and nothing
// else is.
#include "cli/logs/number_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct index_case {
    const char* title;
    size_t count;
    // The hash of the k-th key.
    size_t (*hash_of)(size_t k);
};

void PrintTo(const index_case& c, std::ostream* out) {
    *out << c.title;
}

class NumberIndex : public testing::TestWithParam<index_case> {};

TEST_P(NumberIndex, FindsEveryNumberAddedAndNoOther) {
    const index_case& c = GetParam();
    // The keys are texts, as names are, numbered in the order added.
    std::vector<std::string> keys;
    number_index index;
    for (size_t k = 0; k < c.count; ++k) {
        keys.push_back("key " + std::to_string(k));
        add_number(index, c.hash_of(k), k);
    }
    const auto find = [&](const std::string& key, size_t hash) {
        return find_number(index, hash, [&](size_t number) { return keys[number] == key; });
    };
    for (size_t k = 0; k < c.count; ++k)
        EXPECT_EQ(find(keys[k], c.hash_of(k)), k) << keys[k];
    EXPECT_EQ(find("no such key", c.hash_of(0)), NOT_INDEXED);
    EXPECT_EQ(find("no such key", c.hash_of(c.count)), NOT_INDEXED);
}

const index_case INDEX_CASES[] = {
    {"Empty", 0, [](size_t k) { return std::hash<size_t>{}(k); }},
    {"ManyThroughGrowth", 5000, [](size_t k) { return std::hash<std::string>{}("key " + std::to_string(k)); }},
    {"AllOneHash", 300, [](size_t) { return size_t(42); }},
    // Equal in the low half that places them and tags them.
    {"HashesApartOnlyInTheHighHalf", 300, [](size_t k) { return static_cast<size_t>(uint64_t(k % 3) << 40 | 7); }},
    {"NeighbouringHashes", 3000, [](size_t k) { return k; }},
};

INSTANTIATE_TEST_SUITE_P(NumberIndex, NumberIndex, testing::ValuesIn(INDEX_CASES),
                         [](const testing::TestParamInfo<index_case>& info) { return info.param.title; });

}  // namespace
