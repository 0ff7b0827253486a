/*
 * Decodes an XPM held as an array of strings: a header line with width, height, colour count and
 * characters per pixel, one line per colour, then one string per pixel row. Each pixel is stored
 * as the position of its key among the colours.
 */
#include "resources/xpm_image.h"

#include <cstdio>
#include <cstring>

static bool parse_colour(const char* line, xpm_colour& colour) {
    colour = {line[0], false, 0, 0, 0};
    if (std::strcmp(line + 1, " c None") == 0) {
        colour.transparent = true;
        return true;
    }
    return std::sscanf(line + 1, " c #%2x%2x%2x", &colour.red, &colour.green, &colour.blue) == 3;
}

bool decode_xpm(const char* const* xpm, xpm_image& image, std::string& error) {
    // Reset first so nothing of an earlier image remains; on failure the image keeps what was read
    // before it.
    image = xpm_image{};
    int colours = 0, chars_per_pixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &image.width, &image.height, &colours, &chars_per_pixel) != 4 ||
        image.width < 1 || image.height < 1 || colours < 1 || colours > MAX_XPM_COLOURS || chars_per_pixel != 1) {
        error = "the icon must have one character per pixel and at most 256 colours";
        return false;
    }
    std::string keys;
    for (int i = 1; i <= colours; ++i) {
        xpm_colour colour;
        if (!parse_colour(xpm[i], colour)) {
            error = std::string("unreadable colour line: ") + xpm[i];
            return false;
        }
        image.colours.push_back(colour);
        keys.push_back(colour.key);
    }
    for (int row = 0; row < image.height; ++row) {
        // The array must hold 1 + colours + height strings; the pixel rows begin right after the
        // colour lines.
        const char* pixels = xpm[1 + colours + row];
        if (std::strlen(pixels) != static_cast<size_t>(image.width)) {
            error = "pixel row " + std::to_string(row) + " is not " + std::to_string(image.width) + " characters long";
            return false;
        }
        for (int column = 0; column < image.width; ++column) {
            // A key's position is its colour's, since both were pushed together; a repeated key
            // resolves to its first colour.
            const size_t index = keys.find(pixels[column]);
            if (index == std::string::npos) {
                error = std::string("a pixel uses an undefined colour: ") + pixels[column];
                return false;
            }
            image.pixels.push_back(static_cast<unsigned char>(index));
        }
    }
    return true;
}
