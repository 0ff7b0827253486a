#include "cli/report/report.h"

#include "cli/logs/read_logs.h"
#include "cli/report/name_verdicts.h"
#include "cli/report/report_table.h"
#include "cli/report/series_summary.h"
#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "platform/console_text.h"

#include <cstdio>
#include <string>
#include <vector>

// A series crosses the growth limit when it is growing and even the least
// rate its samples allow is above the limit: a bound, not the estimate, so
// that noise never fails a job, and a leak only, not a cache filling up or
// a step.
static bool grows_faster_than(const judged_series& series, double kilobytes_per_hour) {
    return series.verdict.shape == memory_shape::growing &&
           series.verdict.fit.lowest_kilobytes_per_hour > kilobytes_per_hour;
}

static std::string series_title(const judged_series& series) {
    const std::string name = visible_text(series.name);
    return series.kind == series_kind::process ? name + " pid " + series_label(series)
                                               : name + " " + series_label(series);
}

// What the notes beneath the table say, and the limits crossed, gathered
// name by name as the names are judged.
struct report_findings {
    bool too_little = false;
    bool on_private = false;
    bool on_working_set = false;
    // Said on standard error once the report is written.
    std::vector<std::string> crossings;
};

static void note_crossings(const report_options& options, const judged_series& series, report_findings& found) {
    // The processes taken together peak where one of them does.
    if (options.fail_over_kilobytes && series.kind != series_kind::each &&
        series.peak_kilobytes > *options.fail_over_kilobytes)
        found.crossings.push_back(series_title(series) + ": peak " + human_size(double(series.peak_kilobytes)) +
                                  " is over --fail-over " + human_size(double(*options.fail_over_kilobytes)));
    if (options.fail_growth_kilobytes_per_hour && grows_faster_than(series, *options.fail_growth_kilobytes_per_hour)) {
        const trend_fit& fit = series.verdict.fit;
        found.crossings.push_back(series_title(series) + ": growing " + human_rate(fit.kilobytes_per_hour) +
                                  ", at least " + human_rate(fit.lowest_kilobytes_per_hour) + ", over --fail-growth " +
                                  human_rate(*options.fail_growth_kilobytes_per_hour));
    }
}

static void note_name(const report_options& options, const judged_name& name, report_findings& found) {
    for (const judged_series* series : std::initializer_list<const judged_series*>{&name.total, name.each.get()}) {
        if (!series)
            continue;
        found.too_little = found.too_little || series->verdict.shape == memory_shape::too_little_data;
        (series->on_private ? found.on_private : found.on_working_set) = true;
        note_crossings(options, *series, found);
    }
    for (const judged_series& process : name.processes) {
        found.too_little = found.too_little || process.verdict.shape == memory_shape::too_little_data;
        note_crossings(options, process, found);
    }
}

// What the verdicts were judged on, and why some could not be.
static void explain_table(const report_options& options, const report_findings& found) {
    print_text(stdout, "\nJudged on %s",
               found.on_private && found.on_working_set ? "private memory where the log holds it, else on the "
                                                          "working set (--tsv says which)"
               : found.on_private                       ? "private memory"
                                                        : "the working set");
    if (options.warm_up_seconds > 0)
        print_text(stdout, ", leaving out the first %s of each segment",
                   human_duration(options.warm_up_seconds).c_str());
    print_text(stdout, ".\n");
    if (found.too_little)
        print_text(stdout, "too little data: fewer than %ld samples, or too few to bound the rate\n",
                   MIN_SHAPE_SAMPLES);
}

static void write_piece(std::string_view piece) {
    write_text(stdout, piece);
}

// Each name's rows are written as it is judged, in pieces: the fields of a
// log of many names are never held whole.
static void write_tab_separated(const report_options& options, const series_summaries& summaries,
                                report_findings& found) {
    std::string text = tab_separated_header();
    judge_each_name(summaries, [&](judged_name& name) {
        append_tab_separated_rows(text, name);
        note_name(options, name, found);
        hand_on_full_piece(text, write_piece);
    });
    write_text(stdout, text);
}

// The columns are as wide as their widest field, so every row is formed
// before the first is written; the verdicts are let go as they are.
static void write_table(const report_options& options, const series_summaries& summaries, report_findings& found) {
    table_rows table;
    // Every series is a row, and a name of several processes has one row
    // more: at most half as many again.
    reserve_table_rows(table, summaries.size() + summaries.size() / 2);
    judge_each_name(summaries, [&](judged_name& name) {
        add_table_rows(table, name);
        note_name(options, name, found);
    });
    lay_out_table(table, write_piece);
    explain_table(options, found);
}

exit_status run_report(const report_options& options) {
    series_summaries summaries;
    if (!read_logs(options.log_paths,
                   [&](const series_sample& sample) { summarize_sample(summaries, sample, options.warm_up_seconds); }))
        return exit_status::failure;
    report_findings found;
    if (options.tab_separated)
        write_tab_separated(options, summaries, found);
    else
        write_table(options, summaries, found);
    std::fflush(stdout);
    for (const std::string& crossing : found.crossings)
        print_diagnostic("%s", crossing.c_str());
    return found.crossings.empty() ? exit_status::ok : exit_status::limit_crossed;
}
