// The report's verdicts as a table for people and as tab-separated fields
// for scripts.
#pragma once

#include "cli/report/name_verdicts.h"
#include "proclog/log_time.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width of a console that the table keeps to: each name on a line of
// its own above its rows, and a field that would cross the edge moved to a
// line of its own beneath, so a console never wraps a row in the middle.
constexpr size_t TABLE_WIDTH = 80;

constexpr size_t TABLE_COLUMNS = 6;

// A row's fields, formed once for the widths and the lines, in the one text
// of every row's: with one row a process, a log of many names is mostly
// rows, and a string a field would be an allocation each. Every field is
// ASCII (numbers, units and words), so what it shows is as wide as it is
// long; none is longer than a 64-bit size or a time shown. Before the fields
// of a name's first row, the name as shown; after those of a growing row,
// its rates.
struct table_row {
    // Where its text starts among the fields.
    size_t begin;
    size_t name_length;
    std::array<uint16_t, TABLE_COLUMNS> lengths;
    uint16_t rate_length;
    bool starts_name;
};

// The time formed last: the processes of a log are mostly first seen at
// one tick, at its start, and a time costs more to form than to compare.
struct formed_time {
    bool formed = false;
    long long local_seconds = 0;
    char text[TIMESTAMP_SIZE];
};

// The rows of the names judged so far. The verdicts can be let go as their
// rows are formed; the table is laid out once every row is known, as each
// column is as wide as its widest field.
struct table_rows {
    std::string fields;
    std::vector<table_row> rows;
    formed_time first_seen;
};

// Room for about this many rows, so that neither the rows nor their fields
// are copied as they grow.
void reserve_table_rows(table_rows& table, size_t rows);
// The rows of a name: its total, its processes taken together (when it has
// more than one), and each process; under a growing row its rate and the
// least rate the samples allow. Names are shown with visible escapes.
void add_table_rows(table_rows& table, const judged_name& name);
// The table's text, handed on in pieces of whole lines, so that a table of
// many rows is never held as one text.
using text_taker = std::function<void(std::string_view)>;
void lay_out_table(const table_rows& table, const text_taker& take);
// Hands the text on and empties it once it holds a piece's worth: several
// lines of a console's width each. Called after whole lines only, so a
// piece never ends inside a character.
void hand_on_full_piece(std::string& text, const text_taker& take);

// A header line, then a row a line; names with the table's visible escapes,
// so a tab or a line feed in a name cannot add a field or a row; sizes in
// kilobytes, rates in kilobytes an hour, and an empty field where a figure
// is undefined.
std::string tab_separated_header();
void append_tab_separated_rows(std::string& text, const judged_name& name);

// "total", "each", or the process id.
std::string series_label(const judged_series& series);
