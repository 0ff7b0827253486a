// Names in UTF-8: a program file's, and one given on the command line.
// Windows names files in UTF-16; its "A" calls and a console program's
// arguments come in the code page of the system's locale, which cannot spell
// most names and does not match the UTF-8 that the name field gives.
#include "platform/utf8_names.h"
#include "platform/win32_api.h"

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

std::string argument_in_utf8(const char* argument) {
    const int wide_length = MultiByteToWideChar(CP_ACP, 0, argument, -1, nullptr, 0);
    if (wide_length <= 1)
        return std::string();
    std::wstring wide(wide_length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, argument, -1, &wide[0], wide_length);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(length - 1);  // without the terminator, which the string keeps itself
    return utf8;
}
