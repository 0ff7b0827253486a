// The report's rows as a table for people and as tab-separated fields for
// scripts.
#pragma once

#include "cli/report/growth_fit.h"
#include "cli/report/series_summary.h"

#include <string>
#include <vector>

struct report_row {
    const series_summary* summary;
    growth_fit fit;
    growth_verdict verdict;
};

// Columns padded to their widest entry; names shown with visible escapes,
// and a name longer than NAME_COLUMN_LIMIT pushes the rest of its row right.
constexpr size_t NAME_COLUMN_LIMIT = 32;
std::string report_table(const std::vector<report_row>& rows);
// A header line, then a row a line; names as the log holds them, sizes in
// kilobytes, an empty field where a figure is undefined.
std::string report_tab_separated(const std::vector<report_row>& rows);
