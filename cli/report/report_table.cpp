#include "cli/report/report_table.h"

#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "proclog/log_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

static const int FIELD_SIZE = 64;
static constexpr std::string_view COLUMN_GAP = "  ";
static constexpr std::string_view ROW_INDENT = "  ";
// A row's line is laid out over spaces.
static_assert(COLUMN_GAP.find_first_not_of(' ') == std::string_view::npos &&
              ROW_INDENT.find_first_not_of(' ') == std::string_view::npos);
static const char TOTAL_LABEL[] = "total";
static const char EACH_LABEL[] = "each";
static const char* const TABLE_TITLES[] = {"process", "first seen", "for", "peak", "last", "verdict"};
// Numbers line up on the right, words on the left.
static const bool RIGHT_ALIGNED[] = {false, false, true, true, true, false};
static const size_t COLUMN_COUNT = sizeof TABLE_TITLES / sizeof TABLE_TITLES[0];
static const size_t VERDICT_COLUMN = COLUMN_COUNT - 1;
static const size_t ROW_FIELD_BYTES = 64;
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

// The time as a reader sees it, into `text` (TIMESTAMP_SIZE bytes).
static std::string_view time_text(long long local_seconds, char* text) {
    format_local_timestamp(local_seconds, text);
    return text;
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

// A row's fields, formed once for the widths and the lines. The fields of
// every row are kept in one text: with one row a process, a log of many
// names is mostly rows, and a string a field would be an allocation each.
// Every field is ASCII (numbers, units and words), so what it shows is as
// wide as it is long; none is longer than a 64-bit size or a time shown.
struct table_row {
    const judged_series* series;
    // Where its first field starts in the text of the fields.
    size_t begin;
    std::array<uint16_t, COLUMN_COUNT> lengths;
};

static void add_field(std::string& fields, table_row& row, size_t column, std::string_view text) {
    fields.append(text);
    row.lengths[column] = static_cast<uint16_t>(text.size());
}

static table_row titles_row(std::string& fields) {
    table_row row{nullptr, fields.size(), {}};
    for (size_t k = 0; k < COLUMN_COUNT; ++k)
        add_field(fields, row, k, TABLE_TITLES[k]);
    return row;
}

// The time formed last: the processes of a log are mostly first seen at
// one tick, at its start, and a time costs more to form than to compare.
struct formed_time {
    bool formed = false;
    long long local_seconds = 0;
    char text[TIMESTAMP_SIZE];
};

static std::string_view time_text(formed_time& time, long long local_seconds) {
    if (!time.formed || time.local_seconds != local_seconds) {
        format_local_timestamp(local_seconds, time.text);
        time.formed = true;
        time.local_seconds = local_seconds;
    }
    return time.text;
}

static table_row row_of(std::string& fields, formed_time& first_seen, const judged_series& series) {
    char text[HUMAN_SIZE_SIZE];
    table_row row{&series, fields.size(), {}};
    add_field(fields, row, 0, series_label(series));
    add_field(fields, row, 1, time_text(first_seen, series.first_seconds));
    add_field(fields, row, 2, short_duration(series.last_seconds - series.first_seconds));
    add_field(fields, row, 3, {text, write_human_size(double(series.peak_kilobytes), text)});
    add_field(fields, row, 4, {text, write_human_size(double(series.last_kilobytes), text)});
    add_field(fields, row, 5, shape_name(series.verdict.shape));
    return row;
}

// A name too long for one line goes on over as many as it needs.
static void append_name_lines(std::string& text, const std::string& name) {
    const std::string shown = visible_text(name);
    // No more bytes than fit on a line: no more characters either.
    if (shown.size() <= TABLE_WIDTH) {
        text += shown;
        text += '\n';
        return;
    }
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
    text += '\n';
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
// its own beneath. The line's length is known first and its fields written
// in place over spaces, which are its indent, its gaps and its padding: a
// report of many processes is mostly these lines.
static void append_row(std::string& text, const std::string& fields, const table_row& row,
                       const column_widths& columns) {
    const size_t verdict_length = row.lengths[VERDICT_COLUMN];
    size_t shown = ROW_INDENT.size();
    for (size_t k = 0; k < VERDICT_COLUMN; ++k)
        shown += (k > 0 ? COLUMN_GAP.size() : 0) + std::max<size_t>(columns.widths[k], row.lengths[k]);
    const bool verdict_fits = shown + COLUMN_GAP.size() + verdict_length <= TABLE_WIDTH;
    const size_t before_verdict = verdict_fits ? COLUMN_GAP.size() : 1 + columns.second_column;
    const size_t start = text.size();
    text.resize(start + shown + before_verdict + verdict_length + 1, ' ');
    char* out = text.data() + start + ROW_INDENT.size();
    const char* field = fields.data() + row.begin;
    for (size_t k = 0; k < VERDICT_COLUMN; ++k) {
        out += k > 0 ? COLUMN_GAP.size() : 0;
        const size_t padding = columns.widths[k] > row.lengths[k] ? columns.widths[k] - row.lengths[k] : 0;
        std::memcpy(out + (RIGHT_ALIGNED[k] ? padding : 0), field, row.lengths[k]);
        out += padding + row.lengths[k];
        field += row.lengths[k];
    }
    if (!verdict_fits)
        *out = '\n';
    out += before_verdict;
    std::memcpy(out, field, verdict_length);
    out[verdict_length] = '\n';
}

static column_widths widths_of(const table_row& titles, const std::vector<table_row>& rows) {
    column_widths columns;
    for (size_t k = 0; k < COLUMN_COUNT; ++k)
        columns.widths[k] = titles.lengths[k];
    for (const table_row& row : rows)
        for (size_t k = 0; k < COLUMN_COUNT; ++k)
            columns.widths[k] = std::max<size_t>(columns.widths[k], row.lengths[k]);
    columns.second_column = ROW_INDENT.size() + columns.widths[0] + COLUMN_GAP.size();
    return columns;
}

std::string report_table(const std::vector<judged_name>& names) {
    size_t row_count = 0;
    for_each_row(names, [&](const judged_series&) { ++row_count; });
    std::string fields;
    // About what a row's fields come to, so they are not copied as they grow.
    fields.reserve(row_count * ROW_FIELD_BYTES);
    const table_row titles = titles_row(fields);
    std::vector<table_row> rows;
    rows.reserve(row_count);
    formed_time first_seen;
    for_each_row(names, [&](const judged_series& series) { rows.push_back(row_of(fields, first_seen, series)); });
    const column_widths columns = widths_of(titles, rows);
    std::string text;
    // Room for a line a row and a name a total, so the text is not copied
    // as it grows.
    text.reserve((rows.size() + names.size() + 1) * TABLE_WIDTH);
    append_row(text, fields, titles, columns);
    for (const table_row& row : rows) {
        const judged_series& series = *row.series;
        if (series.kind == series_kind::total)
            append_name_lines(text, series.name);
        append_row(text, fields, row, columns);
        if (series.verdict.shape == memory_shape::growing) {
            text.append(columns.second_column, ' ');
            text += rate_text(series);
            text += '\n';
        }
    }
    return text;
}

static void append_tab_field(std::string& text, std::string_view field) {
    text += '\t';
    text += field;
}

template <typename Number>
static void append_number_field(std::string& text, Number number) {
    char digits[FIELD_SIZE];
    append_tab_field(text, {digits, size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)});
}

// Empty where the rate is undefined.
static void append_rate_field(std::string& text, bool fitted, double kilobytes_per_hour) {
    char digits[FIELD_SIZE];
    const char* end = digits;
    if (fitted && std::isfinite(kilobytes_per_hour))
        end = std::to_chars(digits, digits + sizeof digits, kilobytes_per_hour, std::chars_format::fixed, 1).ptr;
    append_tab_field(text, {digits, size_t(end - digits)});
}

static void append_tab_separated_row(std::string& text, const judged_series& series) {
    const trend_fit& fit = series.verdict.fit;
    const bool fitted = fit.samples >= 2 && fit.seconds > 0;
    char time[TIMESTAMP_SIZE];
    text += visible_text(series.name);
    append_tab_field(text, series_label(series));
    append_number_field(text, series.runs);
    append_tab_field(text, time_text(series.first_seconds, time));
    append_tab_field(text, time_text(series.last_seconds, time));
    append_number_field(text, series.first_kilobytes);
    append_number_field(text, series.last_kilobytes);
    append_number_field(text, series.peak_kilobytes);
    append_tab_field(text, series.on_private ? "private" : "working_set");
    append_rate_field(text, fitted, fit.kilobytes_per_hour);
    append_rate_field(text, fitted, fit.lowest_kilobytes_per_hour);
    append_rate_field(text, fitted, fit.highest_kilobytes_per_hour);
    append_number_field(text, fit.samples);
    append_tab_field(text, shape_name(series.verdict.shape));
    text += '\n';
}

std::string report_tab_separated(const std::vector<judged_name>& names) {
    std::string text = TAB_SEPARATED_HEADER;
    for_each_row(names, [&](const judged_series& series) { append_tab_separated_row(text, series); });
    return text;
}
