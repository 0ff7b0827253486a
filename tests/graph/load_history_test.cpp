#include "graph/load_history.h"

#include "tests/graph/fresh_history.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct HistoryCase {
    const char* name;
    std::vector<int> loads;  // percent, oldest first
    bool clear_afterwards;
    std::vector<std::pair<int, double>> entries;  // index, expected value
    double min;
    double max;
};

void PrintTo(const HistoryCase& c, std::ostream* out) {
    *out << c.name;
}

// A first sample of 0 %, the only one below 10 %, then loads that climb from
// 10 % to 90 % and start over; whether the first sample is still held shows
// in the minimum.
std::vector<int> ramp(int samples) {
    std::vector<int> loads{0};
    for (int i = 1; i < samples; ++i)
        loads.push_back(10 + i % 81);
    return loads;
}

// `first`, then `rest` until the history is full.
std::vector<int> full_history(int first, int rest) {
    std::vector<int> loads(HISTORY_SIZE, rest);
    loads[0] = first;
    return loads;
}

// The samples go in as the refresh cycle stores them: the load minus 50,
// then the count raised up to the history's size.
void take_samples(const std::vector<int>& loads) {
    for (int load : loads) {
        push_sample(load - 50.0);
        if (history_count < HISTORY_SIZE)
            ++history_count;
    }
}

class LoadHistory : public ::testing::TestWithParam<HistoryCase> {
protected:
    void SetUp() override { start_history_afresh(); }
};

TEST_P(LoadHistory, HoldsTheNewestSamplesAndTheirExtremes) {
    const HistoryCase& c = GetParam();
    take_samples(c.loads);
    int count_before_clear = history_count;
    if (c.clear_afterwards)
        clear_history();

    EXPECT_EQ(history_count, count_before_clear);
    for (const auto& [index, value] : c.entries)
        EXPECT_DOUBLE_EQ(load_history[index], value) << "index " << index;
    if (c.loads.empty() || c.clear_afterwards) {
        for (double entry : load_history)
            EXPECT_DOUBLE_EQ(entry, 0.0);
    }
    EXPECT_DOUBLE_EQ(history_min(), c.min);
    EXPECT_DOUBLE_EQ(history_max(), c.max);
    EXPECT_DOUBLE_EQ(elapsed_seconds, 0.0);
}

const HistoryCase HISTORY_CASES[] = {
    {"Empty", {}, false, {}, 0.0, 0.0},
    {"OneSampleOf70", {70}, false, {{198, 0.0}, {199, 20.0}}, 0.0, 20.0},
    {"SteadyAbove50", {60, 70, 65}, false, {{196, 0.0}, {197, 10.0}, {198, 20.0}, {199, 15.0}}, 0.0, 20.0},
    {"SteadyBelow50", {40, 30, 45}, false, {{197, -10.0}, {198, -20.0}, {199, -5.0}}, -20.0, 0.0},
    {"Exactly50", {50}, false, {{199, 0.0}}, 0.0, 0.0},
    // The 200th sample moves the first one to index 0; the 201st drops it.
    {"TwoHundredSamples", ramp(200), false, {{0, -50.0}, {1, -39.0}, {199, -3.0}}, -50.0, 40.0},
    {"TwoHundredAndOneSamples", ramp(201), false, {{0, -39.0}, {198, -3.0}, {199, -2.0}}, -40.0, 40.0},
    {"ClearAfterSamples", {90, 10}, true, {}, 0.0, 0.0},
    // A full window has no unwritten 0.0 entry: its oldest sample counts, and
    // only the starting value of 0.0 keeps the 50 % line in the spread.
    {"FullWithTheMaximumOldest", full_history(95, 60), false, {{0, 45.0}, {1, 10.0}}, 0.0, 45.0},
    {"FullAndAllBelow50", full_history(30, 30), false, {{0, -20.0}, {199, -20.0}}, -20.0, 0.0},
    {"FullAndAllAbove50", full_history(70, 70), false, {{0, 20.0}, {199, 20.0}}, 0.0, 20.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadHistory, ::testing::ValuesIn(HISTORY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
