#include "cli/report/name_verdicts.h"

#include <algorithm>

// The summary's own trend, or one made of its one sample and held with the
// name's verdicts, which point to it.
static const trend_series& trend_for(judged_name& name, const series_summary& summary, bool on_private) {
    if (const trend_series* kept = kept_trend(summary, on_private))
        return *kept;
    name.made_trends.push_back(std::make_unique<trend_series>(lone_trend(summary, on_private)));
    return *name.made_trends.back();
}

static judged_series judged(judged_name& name, const series_summary& summary, series_kind kind) {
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
    series.trend = &trend_for(name, summary, series.on_private);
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
        join_run(*name.joined, trend_for(name, *run->summary, each->on_private));
    }
    each->trend = name.joined.get();
    each->verdict = judge_shape(*name.joined);
    name.each = std::move(each);
}

static const size_t NOT_JUDGED = static_cast<size_t>(-1);

// The series of each name, by its number: its total, and its processes
// listed side by side in the order first seen (those of name n from
// `first_process[n]` up to `first_process[n + 1]`). Series never sampled
// are left out.
struct series_by_name {
    std::vector<size_t> total;
    std::vector<size_t> first_process;
    std::vector<size_t> processes;
};

static series_by_name group_by_name(const series_summaries& summaries) {
    size_t name_count = 0;
    for (size_t k = 0; k < summaries.size(); ++k)
        name_count = std::max(name_count, summaries[k].name_number + 1);
    series_by_name grouped{std::vector<size_t>(name_count, NOT_JUDGED), std::vector<size_t>(name_count + 1, 0), {}};
    for (size_t k = 0; k < summaries.size(); ++k)
        if (summaries[k].runs > 0 && !summaries[k].total)
            ++grouped.first_process[summaries[k].name_number + 1];
    for (size_t n = 0; n < name_count; ++n)
        grouped.first_process[n + 1] += grouped.first_process[n];
    grouped.processes.resize(grouped.first_process.back());
    std::vector<size_t> next(grouped.first_process.begin(), grouped.first_process.end() - 1);
    for (size_t k = 0; k < summaries.size(); ++k) {
        if (summaries[k].runs == 0)
            continue;
        if (summaries[k].total)
            grouped.total[summaries[k].name_number] = k;
        else
            grouped.processes[next[summaries[k].name_number]++] = k;
    }
    return grouped;
}

void judge_each_name(const series_summaries& summaries, const judged_name_taker& take) {
    const series_by_name grouped = group_by_name(summaries);
    // One name at a time, in one place whose room the next name reuses.
    judged_name name;
    for (size_t number = 0; number < grouped.total.size(); ++number) {
        // A name's total is sampled whenever one of its processes is.
        if (grouped.total[number] == NOT_JUDGED)
            continue;
        name.made_trends.clear();
        name.total = judged(name, summaries[grouped.total[number]], series_kind::total);
        name.processes.clear();
        for (size_t k = grouped.first_process[number]; k < grouped.first_process[number + 1]; ++k)
            name.processes.push_back(judged(name, summaries[grouped.processes[k]], series_kind::process));
        name.each.reset();
        name.joined.reset();
        if (name.processes.size() > 1)
            judge_together(name);
        take(name);
    }
}
