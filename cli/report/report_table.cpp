#include "cli/report/report_table.h"

#include "cli/text/quantity.h"
#include "cli/text/text_escape.h"
#include "proclog/log_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

static const int FIELD_SIZE = 64;
static const char COLUMN_GAP[] = "  ";
static const char UNDEFINED[] = "-";
static const char TOTAL_PID[] = "total";
static const char* const TABLE_TITLES[] = {"name", "pid",  "runs",   "first seen", "last seen", "first",
                                           "last", "peak", "growth", "r²",         "fitted",    "verdict"};
static const char TAB_SEPARATED_HEADER[] = "name\tpid\truns\tfirst_seen\tlast_seen\tfirst_kb\tlast_kb\tpeak_kb\t"
                                           "growth_kb_per_hour\tr_squared\tfitted_samples\tverdict\n";
// Numbers line up on the right, words on the left.
static const bool RIGHT_ALIGNED[] = {false, false, true, false, false, true, true, true, true, true, true, false};
static const size_t COLUMN_COUNT = sizeof TABLE_TITLES / sizeof TABLE_TITLES[0];

static std::string formatted(const char* format, double value) {
    char text[FIELD_SIZE];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

static std::string time_text(long long local_seconds) {
    char text[FIELD_SIZE];
    format_local_seconds(local_seconds, TIMESTAMP_FORMAT, text, sizeof text);
    return text;
}

static bool has_fit(const growth_fit& fit) {
    return fit.samples >= 2 && fit.seconds > 0;
}

static std::vector<std::string> table_fields(const report_row& row) {
    const series_summary& summary = *row.summary;
    return {visible_text(summary.name),
            summary.total ? TOTAL_PID : std::to_string(summary.pid),
            std::to_string(summary.runs),
            time_text(summary.first_seconds),
            time_text(summary.last_seconds),
            human_size(double(summary.first_kilobytes)),
            human_size(double(summary.last_kilobytes)),
            human_size(double(summary.peak_kilobytes)),
            has_fit(row.fit) ? human_rate(row.fit.kilobytes_per_hour) : UNDEFINED,
            std::isnan(row.fit.r_squared) ? UNDEFINED : formatted("%.3f", row.fit.r_squared),
            std::to_string(row.fit.samples),
            verdict_name(row.verdict)};
}

// Characters, not bytes, so that a name in UTF-8 keeps its column.
static size_t shown_width(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

static void append_padded(std::string& line, const std::string& field, size_t width, bool right) {
    const size_t padding = width > shown_width(field) ? width - shown_width(field) : 0;
    if (right)
        line.append(padding, ' ');
    line += field;
    if (!right)
        line.append(padding, ' ');
}

std::string report_table(const std::vector<report_row>& rows) {
    std::vector<std::vector<std::string>> lines = {std::vector<std::string>(TABLE_TITLES, TABLE_TITLES + COLUMN_COUNT)};
    for (const report_row& row : rows)
        lines.push_back(table_fields(row));
    size_t widths[COLUMN_COUNT] = {};
    for (const std::vector<std::string>& fields : lines)
        for (size_t k = 0; k < COLUMN_COUNT; ++k)
            widths[k] = std::max(widths[k], shown_width(fields[k]));
    widths[0] = std::min(widths[0], NAME_COLUMN_LIMIT);
    std::string text;
    for (const std::vector<std::string>& fields : lines) {
        std::string line;
        for (size_t k = 0; k < COLUMN_COUNT; ++k) {
            if (k > 0)
                line += COLUMN_GAP;
            append_padded(line, fields[k], k + 1 == COLUMN_COUNT ? 0 : widths[k], RIGHT_ALIGNED[k]);
        }
        text += line + "\n";
    }
    return text;
}

std::string report_tab_separated(const std::vector<report_row>& rows) {
    std::string text = TAB_SEPARATED_HEADER;
    for (const report_row& row : rows) {
        const series_summary& summary = *row.summary;
        const bool fitted = has_fit(row.fit);
        text += summary.name + "\t" + (summary.total ? TOTAL_PID : std::to_string(summary.pid)) + "\t" +
                std::to_string(summary.runs) + "\t" + time_text(summary.first_seconds) + "\t" +
                time_text(summary.last_seconds) + "\t" + std::to_string(summary.first_kilobytes) + "\t" +
                std::to_string(summary.last_kilobytes) + "\t" + std::to_string(summary.peak_kilobytes) + "\t" +
                (fitted ? formatted("%.1f", row.fit.kilobytes_per_hour) : "") + "\t" +
                (std::isnan(row.fit.r_squared) ? "" : formatted("%.4f", row.fit.r_squared)) + "\t" +
                std::to_string(row.fit.samples) + "\t" + verdict_name(row.verdict) + "\n";
    }
    return text;
}
