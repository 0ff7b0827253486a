// Names in UTF-8 on every system: a program's, as the scan reads it, and one
// typed on the command line.
#pragma once

#include "platform/win32_api.h"

#include <string>

// The program file's name without its folder, in UTF-8 on every system, as
// the name field gives the typed name and as the log holds it; cut to `size`
// bytes with a terminator. Returns the bytes written, 0 when nothing was.
// Windows' GetModuleBaseNameA answers in the code page of the system's
// locale instead, which a typed name in UTF-8 does not match.
DWORD module_base_name_utf8(HANDLE process, HMODULE module, char* name, DWORD size);
// A name given on the command line, in UTF-8 as the scan gives names. Windows
// hands a console program its arguments in the code page of the system's
// locale (a letter that code page lacks arrives as "?" and matches nothing);
// elsewhere they are the bytes typed, and stay as they are.
std::string argument_in_utf8(const char* argument);
