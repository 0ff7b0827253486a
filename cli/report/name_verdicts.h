// The verdicts of each name in the logs: on its total (the sum of its
// processes at each tick), on its processes taken together (each process's
// run a segment of one series with one slope, so that a program that leaks
// in every run and restarts with a new pid is growing), and on each process.
#pragma once

#include "cli/report/series_summary.h"
#include "cli/report/shape.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class series_kind { total, each, process };

struct judged_series {
    series_kind kind;
    std::string name;
    // 0 but for a process.
    uint32_t pid = 0;
    int runs = 0;
    long long first_seconds = 0;
    long long last_seconds = 0;
    uint64_t first_kilobytes = 0;
    uint64_t last_kilobytes = 0;
    uint64_t peak_kilobytes = 0;
    bool on_private = false;
    // Where it was read from; null for the processes taken together.
    const series_summary* summary = nullptr;
    // What the verdict was judged on.
    const trend_series* trend = nullptr;
    shape_verdict verdict{memory_shape::too_little_data, {}};
};

struct judged_name {
    judged_series total;
    // Its processes taken together: only for a name with more than one,
    // as for one it says what the process's own verdict says.
    std::unique_ptr<judged_series> each;
    std::unique_ptr<trend_series> joined;
    std::vector<judged_series> processes;
    // The trends made for the verdicts of series that keep none, a series
    // of one sample.
    std::vector<std::unique_ptr<trend_series>> made_trends;
};

// May keep the name it is handed by moving it away.
using judged_name_taker = std::function<void(judged_name&)>;

// Hands on the verdicts of each name in turn: names in order of first
// sight, each name's processes in the order they were first seen. Only the
// name handed on is held, so a log of many names holds a summary for each
// series and never a verdict for each as well. The verdicts point into the
// summaries.
void judge_each_name(const series_summaries& summaries, const judged_name_taker& take);
