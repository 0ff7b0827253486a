// Turns the program's XPM icon into a PNG file for desktop menus: an indexed
// image with a transparent colour, each XPM pixel drawn as a square of
// `scale` x `scale` pixels so that the pixel art stays sharp when enlarged.
#pragma once

#include <string>
#include <vector>

// The PNG bytes for an XPM with one character per pixel and at most 255
// opaque colours; empty, with `error` set, when the XPM cannot be read or
// the scale is not between 1 and MAX_PNG_SCALE.
std::vector<unsigned char> png_from_xpm(const char* const* xpm, int scale, std::string& error);

const int MAX_PNG_SCALE = 16;
