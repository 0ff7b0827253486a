// One colour line of the pixel-art icon's XPM source, shared by the tools
// that turn it into the Windows .ico and the menus' PNGs.
#pragma once

struct xpm_colour {
    char key;
    bool transparent;
    unsigned red, green, blue;
};

// Reads "<key> c #RRGGBB" or "<key> c None"; false for anything else.
bool parse_xpm_colour(const char* line, xpm_colour& colour);
