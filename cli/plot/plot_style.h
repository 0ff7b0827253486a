// How each line of the picture looks, so that no two look alike: every line
// of a name, its total among them, in the name's colour; the lines of one
// colour told apart by their dashes and, past as many lines as there are
// dash patterns, by a darker or a lighter shade of it; a total thicker than
// a process. Up to COLOURS * SHADES * DASH_PATTERNS lines of each width are
// each of a look of their own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t NAME_COLOURS = 10;
constexpr size_t SHADES = 3;
constexpr size_t DASH_PATTERNS = 8;

struct line_style {
    // "#rrggbb".
    std::string colour;
    // A stroke-dasharray; empty for a solid line.
    std::string dashes;
    double width;
};

// The colour of the name first seen `name_index`th among those drawn.
std::string name_colour(size_t name_index);

// The lines to draw, each by its name's place among the names drawn and
// whether it is a total.
struct styled_line {
    size_t name_index;
    bool total;
};

// A style for each line, in their order.
std::vector<line_style> line_styles(const std::vector<styled_line>& lines);
