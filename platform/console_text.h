// What a program without windows says, on standard output or standard error,
// to a person at a console or to the file or pipe that takes it instead.
#pragma once

#include <cstdio>
#include <string_view>

// Writes `text`, in UTF-8, to `stream` (stdout or stderr), all of it or as
// much as the stream takes. A Windows console shows bytes in its code page
// (437, 850, 1252 ...), where UTF-8 comes out as "Ã¼" for "ü": it is
// written in wide characters, which it shows whatever its code page. A file,
// a pipe, and every terminal elsewhere, get the bytes.
void write_text(std::FILE* stream, std::string_view text);
