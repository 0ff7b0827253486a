/*
 * Reads one XPM colour line: its first character is the key, then exactly " c None", or " c #" and
 * three two-digit hex channels.
 */
#include "resources/xpm_colour.h"

#include <cstdio>
#include <cstring>

bool parse_xpm_colour(const char* line, xpm_colour& colour) {
    colour = {line[0], false, 0, 0, 0};
    if (std::strcmp(line + 1, " c None") == 0) {
        colour.transparent = true;
        return true;
    }
    return std::sscanf(line + 1, " c #%2x%2x%2x", &colour.red, &colour.green, &colour.blue) == 3;
}
