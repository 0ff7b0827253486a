// The program's pixel-art icon, decoded from its XPM source once for the
// tools that turn it into the Windows .ico and the menus' PNGs.
#pragma once

#include <string>
#include <vector>

struct xpm_colour {
    char key;
    bool transparent;
    unsigned red, green, blue;
};

// An index of a colour takes a byte.
constexpr int MAX_XPM_COLOURS = 256;

struct xpm_image {
    int width = 0;
    int height = 0;
    // In the order the XPM lists them.
    std::vector<xpm_colour> colours;
    // Row by row from the top, each pixel as the index of its colour.
    std::vector<unsigned char> pixels;
};

// Reads an XPM with one character per pixel and at most MAX_XPM_COLOURS
// colours, each "<key> c #RRGGBB" or "<key> c None"; false, with `error`
// set, for anything else.
bool decode_xpm(const char* const* xpm, xpm_image& image, std::string& error);
