#include "cli/report/report.h"

#include "cli/logs/read_logs.h"
#include "cli/report/report_table.h"
#include "cli/report/series_summary.h"
#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "platform/console_text.h"

#include <cmath>
#include <cstdio>
#include <map>

// Each name's total, then its processes, names in order of first sight.
static std::vector<report_row> rows_of(const std::vector<series_summary>& summaries) {
    std::map<std::string, std::vector<const series_summary*>> processes;
    for (const series_summary& summary : summaries)
        if (!summary.total)
            processes[summary.name].push_back(&summary);
    std::vector<report_row> rows;
    for (const series_summary& summary : summaries) {
        if (!summary.total)
            continue;
        rows.push_back({&summary, summary_fit(summary), growth_verdict::too_little_data});
        for (const series_summary* process : processes[summary.name])
            rows.push_back({process, summary_fit(*process), growth_verdict::too_little_data});
    }
    for (report_row& row : rows)
        row.verdict = judge_growth(row.fit);
    return rows;
}

// A name whose fit is good enough for a verdict and rises faster than the
// limit; its verdict need not be "growing", whose rate is relative to size.
static bool grows_faster_than(const growth_fit& fit, double kilobytes_per_hour) {
    return judge_growth(fit) != growth_verdict::too_little_data && !std::isnan(fit.r_squared) &&
           fit.r_squared >= MIN_GROWTH_R_SQUARED && fit.kilobytes_per_hour > kilobytes_per_hour;
}

static bool report_crossings(const report_options& options, const std::vector<report_row>& rows) {
    bool crossed = false;
    for (const report_row& row : rows) {
        const series_summary& summary = *row.summary;
        if (!summary.total)
            continue;
        const std::string name = visible_text(summary.name);
        if (options.fail_over_kilobytes && summary.peak_kilobytes > *options.fail_over_kilobytes) {
            print_diagnostic("%s: peak %s is over --fail-over %s", name.c_str(),
                             human_size(double(summary.peak_kilobytes)).c_str(),
                             human_size(double(*options.fail_over_kilobytes)).c_str());
            crossed = true;
        }
        if (options.fail_growth_kilobytes_per_hour &&
            grows_faster_than(row.fit, *options.fail_growth_kilobytes_per_hour)) {
            print_diagnostic("%s: growth %s (r² %.3f) is over --fail-growth %s", name.c_str(),
                             human_rate(row.fit.kilobytes_per_hour).c_str(), row.fit.r_squared,
                             (human_size(*options.fail_growth_kilobytes_per_hour) + "/h").c_str());
            crossed = true;
        }
    }
    return crossed;
}

static void explain_too_little_data(const report_options& options, const std::vector<report_row>& rows) {
    for (const report_row& row : rows) {
        if (row.verdict == growth_verdict::too_little_data) {
            print_text(stdout,
                       "\ntoo little data: fewer than %ld samples after the warm-up of %s at the start of each "
                       "segment (--warm-up sets it)\n",
                       MIN_FIT_SAMPLES, human_duration(options.warm_up_seconds).c_str());
            return;
        }
    }
}

exit_status run_report(const report_options& options) {
    std::vector<series_summary> summaries;
    if (!read_logs(options.log_paths,
                   [&](const series_sample& sample) { summarize_sample(summaries, sample, options.warm_up_seconds); }))
        return exit_status::failure;
    const std::vector<report_row> rows = rows_of(summaries);
    if (options.tab_separated) {
        write_text(stdout, report_tab_separated(rows));
    } else {
        write_text(stdout, report_table(rows));
        explain_too_little_data(options, rows);
    }
    std::fflush(stdout);
    return report_crossings(options, rows) ? exit_status::limit_crossed : exit_status::ok;
}
