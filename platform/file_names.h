// What the system makes of a file's name: a device in a file's place, and
// the words for why a named file could not be read.
#pragma once

#include <string>

// True when the system takes `path` (in UTF-8) for a device, not a file: on
// Windows, NUL, CON, PRN, AUX, COM0 to COM9 and LPT0 to LPT9 (with ¹, ² and
// ³ too) in any case, in any folder and with any extension ("nul.log"),
// which swallow what is written or send it elsewhere. Elsewhere no name
// stands for a device by itself, and this is always false.
bool names_a_device(const std::string& path);

// Why the file at `path` could not be opened or read, `error` being the
// errno of the failure: the system's own words, but for a folder given for
// a file, which Windows refuses as "Permission denied".
std::string file_error_text(const std::string& path, int error);
