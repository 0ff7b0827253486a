// Names in UTF-8 on every system: a program's, as the scan reads it, what
// was typed on the command line, and a file's.
#pragma once

#include "platform/win32_api.h"

#include <filesystem>
#include <string>
#include <vector>

// The program file's name without its folder, in UTF-8 on every system, as
// the name field gives the typed name and as the log holds it; cut to `size`
// bytes with a terminator. Returns the bytes written, 0 when nothing was.
// Windows' GetModuleBaseNameA answers in the code page of the system's
// locale instead, which a typed name in UTF-8 does not match.
DWORD module_base_name_utf8(HANDLE process, HMODULE module, char* name, DWORD size);
// The program's arguments, its own name first, in UTF-8 as the scan gives
// names and as path_from_utf8 takes a file's. Windows hands a console
// program `argv` in the code page of the system's locale, where a letter
// that code page lacks (Cyrillic, CJK on a western system) arrives as "?";
// its wide command line holds what was typed. Elsewhere the arguments are
// the bytes typed, and stay as they are.
std::vector<std::string> arguments_in_utf8(int argc, char** argv);

// A file's name in UTF-8 as the standard library's file functions take it.
// Given a plain string they read it in the code page of the system's locale
// on Windows; elsewhere names are bytes, which pass unchanged either way.
inline std::filesystem::path path_from_utf8(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
// The name back in UTF-8, for a message.
inline std::string utf8_of_path(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}
