#include "cli/plot/plot.h"

#include "cli/files/replace_file.h"
#include "cli/logs/read_logs.h"
#include "cli/plot/plot_lines.h"
#include "cli/plot/svg_plot.h"
#include "cli/report/name_verdicts.h"
#include "cli/report/series_summary.h"
#include "cli/text/quantity.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>

// The lines with the highest peaks, at most MOST_DRAWN_SERIES unless all
// are asked for, in the legend's order: names in the order first seen, a
// name's total before its processes.
static std::vector<size_t> lines_to_draw(const plot_lines& plot, bool all) {
    std::vector<size_t> lines(plot.lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        lines[k] = k;
    if (!all && lines.size() > MOST_DRAWN_SERIES) {
        std::stable_sort(lines.begin(), lines.end(),
                         [&](size_t a, size_t b) { return plot.lines[a].peak > plot.lines[b].peak; });
        lines.resize(MOST_DRAWN_SERIES);
    }
    // Where each name drawn is first among the lines; only those names, as
    // a log of many processes draws a few of its many lines.
    static const size_t NOT_SEEN = static_cast<size_t>(-1);
    std::map<std::string, size_t> name_order;
    for (const size_t line : lines)
        name_order.emplace(plot.lines[line].name, NOT_SEEN);
    for (size_t k = 0; k < plot.lines.size(); ++k) {
        const auto found = name_order.find(plot.lines[k].name);
        if (found != name_order.end() && found->second == NOT_SEEN)
            found->second = k;
    }
    std::sort(lines.begin(), lines.end(), [&](size_t a, size_t b) {
        const plot_line& first = plot.lines[a];
        const plot_line& second = plot.lines[b];
        const size_t first_name = name_order[first.name], second_name = name_order[second.name];
        if (first_name != second_name)
            return first_name < second_name;
        if (first.total != second.total)
            return first.total;
        return a < b;
    });
    return lines;
}

// The series whose verdict the picture shows for a name: its total when the
// totals are drawn; else its one process, or its processes taken together.
static const judged_series& shown_series(const judged_name& name, bool totals) {
    if (totals)
        return name.total;
    if (name.each)
        return *name.each;
    return name.processes.empty() ? name.total : name.processes.front();
}

static std::string judged_text(const judged_series& series) {
    switch (series.kind) {
    case series_kind::total: return "total";
    case series_kind::each: return "each run";
    case series_kind::process: break;
    }
    return "process " + std::to_string(series.pid);
}

// A line through the samples shows a leak, flat use and a sawtooth's level;
// across a step or a cache filling up it would show a rise that is not
// there.
static bool fitted_line_shows(memory_shape shape) {
    return shape == memory_shape::growing || shape == memory_shape::steady || shape == memory_shape::sawtooth;
}

static name_overlay overlay_of(const judged_series& series, const std::string& colour) {
    name_overlay overlay{series.name, colour, shape_name(series.verdict.shape), judged_text(series), {}, 0, 0};
    if (series.verdict.shape == memory_shape::growing)
        overlay.verdict += " " + human_rate(series.verdict.fit.kilobytes_per_hour);
    if (fitted_line_shows(series.verdict.shape))
        overlay.fitted = fitted_pieces(*series.trend, series.verdict.fit);
    if (!overlay.fitted.empty()) {
        overlay.label_seconds = overlay.fitted.back().last_seconds;
        overlay.label_kilobytes = overlay.fitted.back().last_kilobytes;
    } else if (!series.trend->buckets.empty()) {
        // The last bucket's, in the quantity judged, which the line drawn shows.
        const trend_bucket& last = series.trend->buckets.back();
        overlay.label_seconds = double(series.trend->origin) + last.last_seconds;
        overlay.label_kilobytes = last.mean_kilobytes;
    }
    return overlay;
}

// The verdicts of the names drawn only, by name: a log of many names draws
// a few of them.
static std::map<std::string, std::optional<judged_name>>
judge_drawn(const series_summaries& summaries, const plot_lines& plot, const std::vector<size_t>& drawn) {
    std::map<std::string, std::optional<judged_name>> judged;
    for (const size_t line : drawn)
        judged.emplace(plot.lines[line].name, std::nullopt);
    judge_each_name(summaries, [&](judged_name& name) {
        const auto found = judged.find(name.total.name);
        if (found != judged.end())
            found->second = std::move(name);
    });
    return judged;
}

static plot_picture picture_of(const plot_lines& plot, const series_summaries& summaries, const plot_options& options) {
    plot_picture picture;
    picture.plot = &plot;
    picture.warm_up_seconds = options.warm_up_seconds;
    picture.drawn = lines_to_draw(plot, options.all_series);
    picture.left_out = plot.lines.size() - picture.drawn.size();
    const std::map<std::string, std::optional<judged_name>> judged = judge_drawn(summaries, plot, picture.drawn);
    std::vector<styled_line> styled;
    std::map<std::string, size_t> name_index;
    for (size_t line : picture.drawn) {
        const plot_line& drawn = plot.lines[line];
        const auto [place, first] = name_index.emplace(drawn.name, name_index.size());
        const std::optional<judged_name>& name = judged.at(drawn.name);
        if (first && name)
            picture.names.push_back(overlay_of(shown_series(*name, options.totals), name_colour(place->second)));
        styled.push_back({place->second, drawn.total});
    }
    picture.styles = line_styles(styled);
    return picture;
}

exit_status run_plot(const plot_options& options) {
    // A file-size limit then fails the picture's write, which is reported
    // and its copy removed, instead of ending the program half-way.
    survive_refused_writes();
    plot_lines plot;
    plot.totals_drawn = options.totals;
    series_summaries summaries;
    if (!read_logs({options.log_path}, [&](const series_sample& sample) {
            add_plot_sample(plot, sample);
            summarize_sample(summaries, sample, options.warm_up_seconds);
        }))
        return exit_status::failure;
    const plot_picture picture = picture_of(plot, summaries, options);
    if (picture.left_out > 0)
        print_diagnostic("%s: drew the %zu series with the highest peaks, not the other %zu (--all draws them)",
                         options.log_path.c_str(), picture.drawn.size(), picture.left_out);
    // Replaced whole, so a browser reloading it never shows half a picture.
    if (!replace_file(options.svg_path, svg_plot(picture))) {
        print_diagnostic("can't write %s: %s", options.svg_path.c_str(),
                         write_problem(options.svg_path, errno).c_str());
        return exit_status::failure;
    }
    print_text(stdout, "%s\n", options.svg_path.c_str());
    return exit_status::ok;
}
