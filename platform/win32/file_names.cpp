// Windows keeps the names of its old devices in every folder.
#include "platform/file_names.h"

#include "platform/utf8_names.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

static const char* const DEVICE_NAMES[] = {"CON", "PRN", "AUX", "NUL"};
// Followed by one digit, or by ¹, ² or ³ (in UTF-8).
static const char* const NUMBERED_DEVICES[] = {"COM", "LPT"};
static const char* const DEVICE_NUMBERS[] = {"0", "1", "2", "3",        "4",        "5",       "6",
                                             "7", "8", "9", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
static const char FOLDER_TEXT[] = "Is a folder";

static bool same_ascii_letters(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char letter = text[k] >= 'a' && text[k] <= 'z' ? static_cast<char>(text[k] - 'a' + 'A') : text[k];
        if (letter != upper[k])
            return false;
    }
    return true;
}

// The last part of the path without a drive ("C:nul"), cut at its first dot
// or colon ("nul.log", "NUL:"), and without the blanks that Windows drops at
// its end.
static std::string_view name_stem(std::string_view path) {
    const size_t folder_end = path.find_last_of("/\\");
    std::string_view name = folder_end == std::string_view::npos ? path : path.substr(folder_end + 1);
    if (name.size() >= 2 && name[1] == ':')
        name.remove_prefix(2);
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

bool names_a_device(const std::string& path) {
    const std::string_view stem = name_stem(path);
    for (const char* device : DEVICE_NAMES)
        if (same_ascii_letters(stem, device))
            return true;
    for (const char* device : NUMBERED_DEVICES)
        for (const char* number : DEVICE_NUMBERS)
            if (same_ascii_letters(stem, std::string(device) + number))
                return true;
    return false;
}

std::string file_error_text(const std::string& path, int error) {
    std::error_code ignored;
    if (error == EACCES && std::filesystem::is_directory(path_from_utf8(path), ignored))
        return FOLDER_TEXT;
    return std::strerror(error);
}
