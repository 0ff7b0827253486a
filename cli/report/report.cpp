#include "cli/report/report.h"

#include "cli/logs/read_logs.h"
#include "cli/report/name_verdicts.h"
#include "cli/report/report_table.h"
#include "cli/report/series_summary.h"
#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "platform/console_text.h"

#include <cstdio>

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

static bool report_crossing(const report_options& options, const judged_series& series) {
    bool crossed = false;
    // The processes taken together peak where one of them does.
    if (options.fail_over_kilobytes && series.kind != series_kind::each &&
        series.peak_kilobytes > *options.fail_over_kilobytes) {
        print_diagnostic("%s: peak %s is over --fail-over %s", series_title(series).c_str(),
                         human_size(double(series.peak_kilobytes)).c_str(),
                         human_size(double(*options.fail_over_kilobytes)).c_str());
        crossed = true;
    }
    if (options.fail_growth_kilobytes_per_hour && grows_faster_than(series, *options.fail_growth_kilobytes_per_hour)) {
        const trend_fit& fit = series.verdict.fit;
        print_diagnostic("%s: growing %s, at least %s, over --fail-growth %s", series_title(series).c_str(),
                         human_rate(fit.kilobytes_per_hour).c_str(), human_rate(fit.lowest_kilobytes_per_hour).c_str(),
                         human_rate(*options.fail_growth_kilobytes_per_hour).c_str());
        crossed = true;
    }
    return crossed;
}

static bool report_crossings(const report_options& options, const std::vector<judged_name>& names) {
    bool crossed = false;
    for (const judged_name& name : names) {
        crossed = report_crossing(options, name.total) || crossed;
        if (name.each)
            crossed = report_crossing(options, *name.each) || crossed;
        for (const judged_series& process : name.processes)
            crossed = report_crossing(options, process) || crossed;
    }
    return crossed;
}

// What the verdicts were judged on, and why some could not be.
static void explain_table(const report_options& options, const std::vector<judged_name>& names) {
    bool too_little = false;
    bool on_private = false;
    bool on_working_set = false;
    for (const judged_name& name : names) {
        for (const judged_series* series : std::initializer_list<const judged_series*>{&name.total, name.each.get()}) {
            if (!series)
                continue;
            too_little = too_little || series->verdict.shape == memory_shape::too_little_data;
            (series->on_private ? on_private : on_working_set) = true;
        }
        for (const judged_series& process : name.processes)
            too_little = too_little || process.verdict.shape == memory_shape::too_little_data;
    }
    print_text(stdout, "\nJudged on %s",
               on_private && on_working_set ? "private memory where the log holds it, else on the "
                                              "working set (--tsv says which)"
               : on_private                 ? "private memory"
                                            : "the working set");
    if (options.warm_up_seconds > 0)
        print_text(stdout, ", leaving out the first %s of each segment",
                   human_duration(options.warm_up_seconds).c_str());
    print_text(stdout, ".\n");
    if (too_little)
        print_text(stdout, "too little data: fewer than %ld samples, or too few to bound the rate\n",
                   MIN_SHAPE_SAMPLES);
}

exit_status run_report(const report_options& options) {
    series_summaries summaries;
    if (!read_logs(options.log_paths,
                   [&](const series_sample& sample) { summarize_sample(summaries, sample, options.warm_up_seconds); }))
        return exit_status::failure;
    const std::vector<judged_name> names = judge_names(summaries);
    if (options.tab_separated) {
        write_text(stdout, report_tab_separated(names));
    } else {
        write_text(stdout, report_table(names));
        explain_table(options, names);
    }
    std::fflush(stdout);
    return report_crossings(options, names) ? exit_status::limit_crossed : exit_status::ok;
}
