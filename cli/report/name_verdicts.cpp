#include "cli/report/name_verdicts.h"

#include <algorithm>

static judged_series judged(const series_summary& summary, series_kind kind) {
    judged_series series;
    series.kind = kind;
    series.name = summary.name;
    series.pid = summary.pid;
    series.runs = summary.runs;
    series.first_seconds = summary.first_seconds;
    series.last_seconds = summary.last_seconds;
    series.first_kilobytes = summary.first_kilobytes;
    series.last_kilobytes = summary.last_kilobytes;
    series.peak_kilobytes = summary.peak_kilobytes;
    series.summary = &summary;
    series.on_private = judged_on_private(summary);
    series.trend = &judged_trend(summary);
    series.verdict = judge_shape(*series.trend);
    return series;
}

// The processes as the runs of one series, oldest first; on private memory
// only when every process was judged on it.
static void judge_together(judged_name& name) {
    std::vector<const judged_series*> runs;
    for (const judged_series& process : name.processes)
        runs.push_back(&process);
    std::stable_sort(runs.begin(), runs.end(), [](const judged_series* a, const judged_series* b) {
        return a->first_seconds < b->first_seconds;
    });
    auto each = std::make_unique<judged_series>(*runs.front());
    each->kind = series_kind::each;
    each->summary = nullptr;
    each->pid = 0;
    each->runs = name.total.runs;
    each->on_private = std::all_of(runs.begin(), runs.end(), [](const judged_series* run) { return run->on_private; });
    name.joined = std::make_unique<trend_series>();
    for (const judged_series* run : runs) {
        if (run->last_seconds >= each->last_seconds) {
            each->last_seconds = run->last_seconds;
            each->last_kilobytes = run->last_kilobytes;
        }
        each->peak_kilobytes = std::max(each->peak_kilobytes, run->peak_kilobytes);
        join_run(*name.joined, each->on_private ? *run->summary->private_memory : run->summary->working_set);
    }
    each->trend = name.joined.get();
    each->verdict = judge_shape(*name.joined);
    name.each = std::move(each);
}

std::vector<judged_name> judge_names(const series_summaries& summaries) {
    static const size_t NOT_JUDGED = static_cast<size_t>(-1);
    size_t total_count = 0;
    size_t name_count = 0;
    for (const series_summary& summary : summaries) {
        total_count += summary.total && summary.runs > 0 ? 1 : 0;
        name_count = std::max(name_count, summary.name_number + 1);
    }
    std::vector<judged_name> names;
    names.reserve(total_count);
    // A name's total is numbered before its processes, so its place among
    // the names is known by the time they come.
    std::vector<size_t> place_of_name(name_count, NOT_JUDGED);
    for (const series_summary& summary : summaries) {
        if (summary.runs == 0)
            continue;
        size_t& place = place_of_name[summary.name_number];
        if (summary.total) {
            place = names.size();
            names.emplace_back().total = judged(summary, series_kind::total);
        } else if (place != NOT_JUDGED) {
            names[place].processes.push_back(judged(summary, series_kind::process));
        }
    }
    for (judged_name& name : names)
        if (name.processes.size() > 1)
            judge_together(name);
    return names;
}

const judged_series& headline(const judged_name& name) {
    if (name.each && name.each->verdict.shape == memory_shape::growing &&
        name.total.verdict.shape != memory_shape::growing)
        return *name.each;
    return name.total;
}
