// Turns the program's XPM icon into a Windows .ico file: one 32 x 32 image
// with a 16-colour palette and a transparency mask.
#pragma once

#include <string>
#include <vector>

// The .ico bytes for an XPM with one character per pixel and at most 16
// opaque colours; empty, with `error` set, when the XPM does not fit.
std::vector<unsigned char> ico_from_xpm(const char* const* xpm, std::string& error);
