#include "cli/report/report_table.h"

#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "proclog/log_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

static const int FIELD_SIZE = 64;
static const char COLUMN_GAP[] = "  ";
static const char ROW_INDENT[] = "  ";
static const char TOTAL_LABEL[] = "total";
static const char EACH_LABEL[] = "each";
static const char* const TABLE_TITLES[] = {"process", "first seen", "for", "peak", "last", "verdict"};
// Numbers line up on the right, words on the left.
static const bool RIGHT_ALIGNED[] = {false, false, true, true, true, false};
static const size_t COLUMN_COUNT = sizeof TABLE_TITLES / sizeof TABLE_TITLES[0];
static const size_t VERDICT_COLUMN = COLUMN_COUNT - 1;
static const char TAB_SEPARATED_HEADER[] =
    "name\tpid\truns\tfirst_seen\tlast_seen\tfirst_kb\tlast_kb\tpeak_kb\tjudged\tgrowth_kb_per_hour\t"
    "lowest_kb_per_hour\thighest_kb_per_hour\tfitted_samples\tverdict\n";

std::string series_label(const judged_series& series) {
    switch (series.kind) {
    case series_kind::total: return TOTAL_LABEL;
    case series_kind::each: return EACH_LABEL;
    case series_kind::process: break;
    }
    return std::to_string(series.pid);
}

static std::string time_text(long long local_seconds) {
    char text[TIMESTAMP_SIZE];
    format_local_timestamp(local_seconds, text);
    return text;
}

static std::string decimal(double value) {
    char text[FIELD_SIZE];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr};
}

// The rows in the order shown: each name's total, its processes together,
// then each process.
template <typename Take>
static void for_each_row(const std::vector<judged_name>& names, Take take) {
    for (const judged_name& name : names) {
        take(name.total);
        if (name.each)
            take(*name.each);
        for (const judged_series& process : name.processes)
            take(process);
    }
}

// Characters, not bytes, so that a name in UTF-8 keeps its column.
static size_t shown_width(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A field with the characters it shows, counted once for the widths and
// the lines.
struct table_field {
    std::string text;
    size_t width;
};
using table_fields = std::array<table_field, COLUMN_COUNT>;

static table_field field_of(std::string text) {
    const size_t width = shown_width(text);
    return {std::move(text), width};
}

static table_fields fields_of(const judged_series& series) {
    return {field_of(series_label(series)),
            field_of(time_text(series.first_seconds)),
            field_of(short_duration(series.last_seconds - series.first_seconds)),
            field_of(human_size(double(series.peak_kilobytes))),
            field_of(human_size(double(series.last_kilobytes))),
            field_of(shape_name(series.verdict.shape))};
}

static void append_padded(std::string& text, const table_field& field, size_t width, bool right) {
    const size_t padding = width > field.width ? width - field.width : 0;
    if (right)
        text.append(padding, ' ');
    text += field.text;
    if (!right)
        text.append(padding, ' ');
}

// A name too long for one line goes on over as many as it needs.
static std::string name_lines(const std::string& name) {
    const std::string shown = visible_text(name);
    std::string text;
    size_t on_line = 0;
    for (size_t k = 0; k < shown.size(); ++k) {
        const bool starts_character = (static_cast<unsigned char>(shown[k]) & 0xC0) != 0x80;
        if (starts_character && on_line == TABLE_WIDTH) {
            text += '\n';
            on_line = 0;
        }
        on_line += starts_character ? 1 : 0;
        text += shown[k];
    }
    return text + "\n";
}

// The rate and its bound, under a growing row: what makes it a leak.
static std::string rate_text(const judged_series& series) {
    const trend_fit& fit = series.verdict.fit;
    return human_rate(fit.kilobytes_per_hour) + ", at least " + human_rate(fit.lowest_kilobytes_per_hour);
}

struct column_widths {
    size_t widths[COLUMN_COUNT] = {};
    // Where the second column starts, for the lines beneath a row.
    size_t second_column = 0;
};

// The row's line; a verdict that would cross the edge goes on a line of
// its own beneath.
static void append_row(std::string& text, const table_fields& fields, const column_widths& columns) {
    static const size_t GAP_WIDTH = sizeof COLUMN_GAP - 1;
    text += ROW_INDENT;
    size_t shown = sizeof ROW_INDENT - 1;
    for (size_t k = 0; k < VERDICT_COLUMN; ++k) {
        if (k > 0) {
            text += COLUMN_GAP;
            shown += GAP_WIDTH;
        }
        append_padded(text, fields[k], columns.widths[k], RIGHT_ALIGNED[k]);
        shown += std::max(columns.widths[k], fields[k].width);
    }
    const table_field& verdict = fields[VERDICT_COLUMN];
    if (shown + GAP_WIDTH + verdict.width <= TABLE_WIDTH) {
        text += COLUMN_GAP;
    } else {
        text += '\n';
        text.append(columns.second_column, ' ');
    }
    text += verdict.text;
    text += '\n';
}

struct table_row {
    const judged_series* series;
    table_fields fields;
};

static column_widths widths_of(const table_fields& titles, const std::vector<table_row>& rows) {
    column_widths columns;
    for (size_t k = 0; k < COLUMN_COUNT; ++k)
        columns.widths[k] = titles[k].width;
    for (const table_row& row : rows)
        for (size_t k = 0; k < COLUMN_COUNT; ++k)
            columns.widths[k] = std::max(columns.widths[k], row.fields[k].width);
    columns.second_column = sizeof ROW_INDENT - 1 + columns.widths[0] + sizeof COLUMN_GAP - 1;
    return columns;
}

// The fields are formed once, for the widths and then for the lines: with
// one row a process, a log of many names is mostly rows.
std::string report_table(const std::vector<judged_name>& names) {
    size_t row_count = 0;
    for_each_row(names, [&](const judged_series&) { ++row_count; });
    std::vector<table_row> rows;
    rows.reserve(row_count);
    for_each_row(names, [&](const judged_series& series) { rows.push_back({&series, fields_of(series)}); });
    table_fields titles;
    for (size_t k = 0; k < COLUMN_COUNT; ++k)
        titles[k] = field_of(TABLE_TITLES[k]);
    const column_widths columns = widths_of(titles, rows);
    std::string text;
    // Room for a line a row and a name a total, so the text is not copied
    // as it grows.
    text.reserve((rows.size() + names.size() + 1) * TABLE_WIDTH);
    append_row(text, titles, columns);
    for (const table_row& row : rows) {
        const judged_series& series = *row.series;
        if (series.kind == series_kind::total)
            text += name_lines(series.name);
        append_row(text, row.fields, columns);
        if (series.verdict.shape == memory_shape::growing) {
            text.append(columns.second_column, ' ');
            text += rate_text(series);
            text += '\n';
        }
    }
    return text;
}

static std::string rate_field(double kilobytes_per_hour) {
    return std::isfinite(kilobytes_per_hour) ? decimal(kilobytes_per_hour) : "";
}

static std::string tab_separated_row(const judged_series& series) {
    const trend_fit& fit = series.verdict.fit;
    const bool fitted = fit.samples >= 2 && fit.seconds > 0;
    std::string row = visible_text(series.name);
    for (const std::string& field :
         {series_label(series), std::to_string(series.runs), time_text(series.first_seconds),
          time_text(series.last_seconds), std::to_string(series.first_kilobytes), std::to_string(series.last_kilobytes),
          std::to_string(series.peak_kilobytes), std::string(series.on_private ? "private" : "working_set"),
          fitted ? rate_field(fit.kilobytes_per_hour) : "", fitted ? rate_field(fit.lowest_kilobytes_per_hour) : "",
          fitted ? rate_field(fit.highest_kilobytes_per_hour) : "", std::to_string(fit.samples),
          std::string(shape_name(series.verdict.shape))})
        row += "\t" + field;
    return row + "\n";
}

std::string report_tab_separated(const std::vector<judged_name>& names) {
    std::string text = TAB_SEPARATED_HEADER;
    for_each_row(names, [&](const judged_series& series) { text += tab_separated_row(series); });
    return text;
}
