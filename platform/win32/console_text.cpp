#include "platform/console_text.h"

#include "platform/win32/wide_text.h"
#include "platform/win32_api.h"

#include <io.h>

// Windows 7's console takes no more than 64 KB in one call; a report's table
// can be longer.
static const size_t CONSOLE_WRITE_CHARACTERS = 8192;

// A character written in two pieces would be shown as two wrong ones.
static DWORD piece_length(std::wstring_view rest) {
    if (rest.size() <= CONSOLE_WRITE_CHARACTERS)
        return static_cast<DWORD>(rest.size());
    const bool splits_pair = IS_HIGH_SURROGATE(rest[CONSOLE_WRITE_CHARACTERS - 1]);
    return static_cast<DWORD>(splits_pair ? CONSOLE_WRITE_CHARACTERS - 1 : CONSOLE_WRITE_CHARACTERS);
}

void write_text(std::FILE* stream, std::string_view text) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    // Only a console has a mode; a file or a pipe gets UTF-8, with the CR
    // before each line feed that the stream's text mode adds.
    if (!GetConsoleMode(handle, &mode)) {
        (void)std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    const std::wstring wide = wide_from_utf8(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, rest.data(), piece_length(rest), &written, nullptr) || written == 0)
            return;
        rest.remove_prefix(written);
    }
}
