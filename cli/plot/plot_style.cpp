#include "cli/plot/plot_style.h"

#include <cstdio>
#include <map>
#include <utility>

// Colours that stay apart from each other on white and for most colour-blind
// eyes, as red, green and blue.
static const unsigned char NAME_PALETTE[NAME_COLOURS][3] = {
    {0x1f, 0x77, 0xb4}, {0xd6, 0x27, 0x28}, {0x2c, 0xa0, 0x2c}, {0xff, 0x7f, 0x0e}, {0x94, 0x67, 0xbd},
    {0x8c, 0x56, 0x4b}, {0xe3, 0x77, 0xc2}, {0x17, 0xbe, 0xcf}, {0x7f, 0x7f, 0x7f}, {0xbc, 0xbd, 0x22}};
// Solid first, then dashes that differ in their rhythm, not only in length.
static const char* const DASHES[DASH_PATTERNS] = {"", "8 3", "2 3", "10 3 2 3", "5 5", "14 4", "2 2 8 2", "1 6"};
// The base colour, then darker (towards black) and lighter (towards white)
// by these shares.
static const double DARKER_SHARE = 0.45;
static const double LIGHTER_SHARE = 0.45;
static const double PROCESS_WIDTH = 1.5;
static const double TOTAL_WIDTH = 3;
static const int COLOUR_SIZE = 8;

static std::string shaded(size_t colour, size_t shade) {
    unsigned channels[3];
    for (int k = 0; k < 3; ++k) {
        const double base = NAME_PALETTE[colour][k];
        const double value = shade == 1   ? base * (1 - DARKER_SHARE)
                             : shade == 2 ? base + (255 - base) * LIGHTER_SHARE
                                          : base;
        channels[k] = static_cast<unsigned>(value + 0.5);
    }
    char text[COLOUR_SIZE];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channels[0], channels[1], channels[2]);
    return text;
}

std::string name_colour(size_t name_index) {
    return shaded(name_index % NAME_COLOURS, 0);
}

std::vector<line_style> line_styles(const std::vector<styled_line>& lines) {
    // How many lines of each colour and width have a style already.
    std::map<std::pair<size_t, bool>, size_t> taken;
    std::vector<line_style> styles;
    for (const styled_line& line : lines) {
        const size_t colour = line.name_index % NAME_COLOURS;
        const size_t nth = taken[{colour, line.total}]++;
        styles.push_back({shaded(colour, nth / DASH_PATTERNS % SHADES), DASHES[nth % DASH_PATTERNS],
                          line.total ? TOTAL_WIDTH : PROCESS_WIDTH});
    }
    return styles;
}
