// Names in UTF-8: a program file's, and the command line's. Windows names
// files in UTF-16; its "A" calls and a console program's arguments come in
// the code page of the system's locale, which cannot spell most names and
// does not match the UTF-8 that the name field gives.
#include "platform/utf8_names.h"
#include "platform/win32/wide_text.h"
#include "platform/win32_api.h"

#include <shellapi.h>

DWORD module_base_name_utf8(HANDLE process, HMODULE module, char* name, DWORD size) {
    // A size of one leaves no room for a character, and asks the conversion
    // below for the size it needs instead of converting.
    if (size <= 1)
        return 0;
    wchar_t wide[MAX_PATH];
    const DWORD wide_length = GetModuleBaseNameW(process, module, wide, MAX_PATH);
    // The name is cut one whole character at a time, a surrogate pair
    // together, until its UTF-8 fits with the terminator.
    for (int length = static_cast<int>(wide_length); length > 0; --length) {
        if (IS_HIGH_SURROGATE(wide[length - 1]))
            continue;
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide, length, name, static_cast<int>(size - 1), nullptr, nullptr);
        if (bytes > 0) {
            name[bytes] = '\0';
            return static_cast<DWORD>(bytes);
        }
    }
    return 0;
}

std::vector<std::string> arguments_in_utf8(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Only when memory has run out: the arguments as the runtime read them,
    // which are the same for ASCII.
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int k = 0; k < count; ++k)
        arguments.push_back(utf8_from_wide(wide[k]));
    LocalFree(wide);
    return arguments;
}
