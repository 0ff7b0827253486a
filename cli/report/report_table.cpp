/*
 * Forms the report's rows in two ways, both walking a name's series through for_each_row in the
 * order total, each, then processes. For the table, add_row appends each series' fields to one
 * shared text and keeps their lengths in a table_row, and lay_out_table later sets each column as
 * wide as its widest field and writes lines over spaces. For tab-separated output, each row is
 * appended straight to the caller's text. Either way the text goes to a taker through
 * hand_on_full_piece, only after whole lines.
 */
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
static const size_t COLUMN_COUNT = TABLE_COLUMNS;
static_assert(sizeof TABLE_TITLES / sizeof TABLE_TITLES[0] == COLUMN_COUNT);
// The last column is handled apart in append_row, since it alone may move to a line of its own.
static const size_t VERDICT_COLUMN = COLUMN_COUNT - 1;
// Only an estimate for reserve_table_rows: a row with longer fields just grows the string.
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
    // A process falls out of the switch to its pid: pid 4321 gives "4321".
    return std::to_string(series.pid);
}

// The time as a reader sees it, into `text` (TIMESTAMP_SIZE bytes).
static std::string_view time_text(long long local_seconds, char* text) {
    // The view reads `text` up to its first null byte and lives only as long as that buffer;
    // append_tab_separated_row reuses one buffer for both times, appending each before the next is
    // formed.
    format_local_timestamp(local_seconds, text);
    return text;
}

// The rows in the order shown: the name's total, its processes together,
// then each process.
template <typename Take>
static void for_each_row(const judged_name& name, Take take) {
    take(name.total);
    if (name.each)
        take(*name.each);
    for (const judged_series& process : name.processes)
        take(process);
}

static void add_field(std::string& fields, table_row& row, size_t column, std::string_view text) {
    fields.append(text);
    // Stored as uint16_t, which holds these short ASCII fields.
    row.lengths[column] = static_cast<uint16_t>(text.size());
}

static std::string_view time_text(formed_time& time, long long local_seconds) {
    // Reformats only when the seconds differ from the last time formed: a thousand processes first
    // seen at one tick are formatted once. The view is good until the next call with other
    // seconds, and add_field copies it at once.
    if (!time.formed || time.local_seconds != local_seconds) {
        format_local_timestamp(local_seconds, time.text);
        time.formed = true;
        time.local_seconds = local_seconds;
    }
    return time.text;
}

// The rate and its bound, under a growing row: what makes it a leak.
static std::string rate_text(const judged_series& series) {
    const trend_fit& fit = series.verdict.fit;
    return human_rate(fit.kilobytes_per_hour) + ", at least " + human_rate(fit.lowest_kilobytes_per_hour);
}

static void add_row(table_rows& table, const judged_series& series) {
    std::string& fields = table.fields;
    // Fields go in the order name (on a total row only), the six columns, then the rates (on a
    // growing row only); `begin` is where they start.
    table_row row{fields.size(), 0, {}, 0, series.kind == series_kind::total};
    if (row.starts_name) {
        const std::string shown = visible_text(series.name);
        fields += shown;
        row.name_length = shown.size();
    }
    char text[HUMAN_SIZE_SIZE];
    add_field(fields, row, 0, series_label(series));
    add_field(fields, row, 1, time_text(table.first_seen, series.first_seconds));
    add_field(fields, row, 2, short_duration(series.last_seconds - series.first_seconds));
    // The peak is copied into the fields before `text` is reused for the last size.
    const size_t peak_length = write_human_size(double(series.peak_kilobytes), text);
    add_field(fields, row, 3, {text, peak_length});
    // Mostly the peak: a series of one sample, or one still growing.
    add_field(fields, row, 4,
              {text, series.last_kilobytes == series.peak_kilobytes
                         ? peak_length
                         : write_human_size(double(series.last_kilobytes), text)});
    add_field(fields, row, 5, shape_name(series.verdict.shape));
    // The rates follow the six fields, where append_row_lines finds them by summing the lengths.
    if (series.verdict.shape == memory_shape::growing) {
        const std::string rate = rate_text(series);
        fields += rate;
        row.rate_length = static_cast<uint16_t>(rate.size());
    }
    table.rows.push_back(row);
}

void reserve_table_rows(table_rows& table, size_t rows) {
    table.fields.reserve(rows * ROW_FIELD_BYTES);
    table.rows.reserve(rows);
}

void add_table_rows(table_rows& table, const judged_name& name) {
    for_each_row(name, [&](const judged_series& series) { add_row(table, series); });
}

// A name too long for one line goes on over as many as it needs.
static void append_name_lines(std::string& text, std::string_view shown) {
    // No more bytes than fit on a line: no more characters either.
    if (shown.size() <= TABLE_WIDTH) {
        // Fewer bytes than the width means fewer characters too, so the name goes on one line as
        // it is.
        text.append(shown);
        text += '\n';
        return;
    }
    size_t on_line = 0;
    // Counts only bytes that are not of the 10xxxxxx continuation pattern of UTF-8, and breaks
    // just before such a lead byte, so a character is never split: a name of 100 ASCII characters
    // goes on lines of 80 and 20.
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
    // Example: widths 7, 19, 3, 6 and 6 give 2+7+2+19+2+3+2+6+2+6 = 51 before the verdict, and a
    // "too early to tell" of 17 fits since 51+2+17 = 70 is within 80.
    const size_t verdict_length = row.lengths[VERDICT_COLUMN];
    size_t shown = ROW_INDENT.size();
    for (size_t k = 0; k < VERDICT_COLUMN; ++k)
        shown += (k > 0 ? COLUMN_GAP.size() : 0) + std::max<size_t>(columns.widths[k], row.lengths[k]);
    const bool verdict_fits = shown + COLUMN_GAP.size() + verdict_length <= TABLE_WIDTH;
    const size_t before_verdict = verdict_fits ? COLUMN_GAP.size() : 1 + columns.second_column;
    const size_t start = text.size();
    // Every byte not written below stays a space: indent, gaps and padding.
    text.resize(start + shown + before_verdict + verdict_length + 1, ' ');
    char* out = text.data() + start + ROW_INDENT.size();
    // Skips the name, which append_name_lines writes on its own line.
    const char* field = fields.data() + row.begin + row.name_length;
    for (size_t k = 0; k < VERDICT_COLUMN; ++k) {
        out += k > 0 ? COLUMN_GAP.size() : 0;
        // A field wider than the column gets no padding and pushes the rest right; right-aligned
        // numbers are copied after their padding.
        const size_t padding = columns.widths[k] > row.lengths[k] ? columns.widths[k] - row.lengths[k] : 0;
        std::memcpy(out + (RIGHT_ALIGNED[k] ? padding : 0), field, row.lengths[k]);
        out += padding + row.lengths[k];
        field += row.lengths[k];
    }
    // Otherwise the first byte after the last column becomes a line feed and the verdict starts,
    // after second_column spaces, beneath the second column.
    if (!verdict_fits)
        *out = '\n';
    out += before_verdict;
    std::memcpy(out, field, verdict_length);
    out[verdict_length] = '\n';
}

static column_widths widths_of(const table_row& titles, const std::vector<table_row>& rows) {
    column_widths columns;
    // Starting from the titles keeps a column no narrower than its title.
    for (size_t k = 0; k < COLUMN_COUNT; ++k)
        columns.widths[k] = titles.lengths[k];
    for (const table_row& row : rows)
        for (size_t k = 0; k < COLUMN_COUNT; ++k)
            columns.widths[k] = std::max<size_t>(columns.widths[k], row.lengths[k]);
    columns.second_column = ROW_INDENT.size() + columns.widths[0] + COLUMN_GAP.size();
    return columns;
}

// A row's lines: the name above a name's first row, the row, and the rates
// beneath a growing one.
static void append_row_lines(std::string& text, const std::string& fields, const table_row& row,
                             const column_widths& columns) {
    if (row.starts_name)
        append_name_lines(text, {fields.data() + row.begin, row.name_length});
    append_row(text, fields, row, columns);
    if (row.rate_length > 0) {
        // The rates come after the name and the six fields in the row's text.
        size_t rate_begin = row.begin + row.name_length;
        for (const uint16_t length : row.lengths)
            rate_begin += length;
        text.append(columns.second_column, ' ');
        text.append(fields, rate_begin, row.rate_length);
        text += '\n';
    }
}

static const size_t PIECE_BYTES = 64 * 1024;

void hand_on_full_piece(std::string& text, const text_taker& take) {
    // Text may pass PIECE_BYTES by the lines added last before it is handed on.
    if (text.size() < PIECE_BYTES)
        return;
    take(text);
    text.clear();
}

void lay_out_table(const table_rows& table, const text_taker& take) {
    std::string titles_fields;
    // The titles have their own text with no name, so append_row reads them from its start.
    table_row titles{0, 0, {}, 0, false};
    for (size_t k = 0; k < COLUMN_COUNT; ++k)
        add_field(titles_fields, titles, k, TABLE_TITLES[k]);
    const column_widths columns = widths_of(titles, table.rows);
    std::string text;
    append_row(text, titles_fields, titles, columns);
    for (const table_row& row : table.rows) {
        append_row_lines(text, table.fields, row, columns);
        hand_on_full_piece(text, take);
    }
    // Hands on what is left, even when that is empty.
    take(text);
}

static void append_tab_field(std::string& text, std::string_view field) {
    // The tab comes before the field, so the name, appended first with none, starts the line.
    text += '\t';
    text += field;
}

template <typename Number>
static void append_number_field(std::string& text, Number number) {
    // to_chars writes the integer's decimal digits without a terminator; the view takes its length
    // from the returned end.
    char digits[FIELD_SIZE];
    append_tab_field(text, {digits, size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)});
}

// Empty where the rate is undefined.
static void append_rate_field(std::string& text, bool fitted, double kilobytes_per_hour) {
    char digits[FIELD_SIZE];
    const char* end = digits;
    // One decimal place; the field stays empty when no rate was fitted or the rate is not finite.
    if (fitted && std::isfinite(kilobytes_per_hour))
        end = std::to_chars(digits, digits + sizeof digits, kilobytes_per_hour, std::chars_format::fixed, 1).ptr;
    append_tab_field(text, {digits, size_t(end - digits)});
}

static void append_tab_separated_row(std::string& text, const judged_series& series) {
    const trend_fit& fit = series.verdict.fit;
    // A fit needs at least two samples over a positive span: a series of one sample gets three
    // empty rate fields.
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

std::string tab_separated_header() {
    return TAB_SEPARATED_HEADER;
}

void append_tab_separated_rows(std::string& text, const judged_name& name) {
    for_each_row(name, [&](const judged_series& series) { append_tab_separated_row(text, series); });
}
