// The report's verdicts as a table for people and as tab-separated fields
// for scripts.
#pragma once

#include "cli/report/name_verdicts.h"

#include <string>
#include <vector>

// The width of a console that the table keeps to: each name on a line of
// its own above its rows, and a field that would cross the edge moved to a
// line of its own beneath, so a console never wraps a row in the middle.
constexpr size_t TABLE_WIDTH = 80;

// The rows of each name: its total, its processes taken together (when it
// has more than one), and each process; under a growing row its rate and
// the least rate the samples allow. Names are shown with visible escapes.
std::string report_table(const std::vector<judged_name>& names);
// A header line, then a row a line; names with the table's visible escapes,
// so a tab or a line feed in a name cannot add a field or a row; sizes in
// kilobytes, rates in kilobytes an hour, and an empty field where a figure
// is undefined.
std::string report_tab_separated(const std::vector<judged_name>& names);

// "total", "each", or the process id.
std::string series_label(const judged_series& series);
