/*
 * Converts between UTF-8 and UTF-16 in two passes each: one call asks for the converted length,
 * and a second fills a string of exactly that size.
 */
#include "platform/win32/wide_text.h"

#include "platform/win32_api.h"

std::wstring wide_from_utf8(std::string_view utf8) {
    // The conversion call refuses an input length of zero.
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // With an explicit input length no terminator is counted, so "é", two bytes, needs one unit.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}
