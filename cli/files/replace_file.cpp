#include "cli/files/replace_file.h"

#include "platform/files.h"
#include "platform/utf8_names.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

const char PLANTED_LINK_TEXT[] = "a link on the way was made by another user in a world-writable folder, "
                                 "and is not followed";

// The textfile collector reads only names that end in ".prom"; it passes
// these by.
static const char TEMPORARY_SUFFIX[] = ".tmp";
// A name that another file has is passed over for the next; so many in a row
// would mean something other than chance.
static const int NAME_ATTEMPTS = 100;
static const int TAG_SIZE = 17;  // 16 hexadecimal digits and a terminator

// What is there already is never opened (a FIFO would hold the write, a link
// would lead it to another file), and two programs renewing one file never
// write into one copy.
std::FILE* create_temporary_beside(const std::string& path, std::string& temporary) {
    static std::mt19937_64 tags{std::random_device{}()};
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        char tag[TAG_SIZE];
        std::snprintf(tag, sizeof tag, "%016" PRIx64, static_cast<uint64_t>(tags()));
        temporary = path + "." + tag + TEMPORARY_SUFFIX;
        std::FILE* file = create_new_file(temporary.c_str());
        if (file != nullptr || errno != EEXIST)
            return file;
    }
    return nullptr;
}

bool replace_file(const std::string& path, const std::string& text) {
    std::string temporary;
    std::FILE* file = create_temporary_beside(path, temporary);
    if (file == nullptr)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
    if (written && move_into_place(temporary.c_str(), path.c_str()))
        return true;
    const int error = errno;
    std::error_code ignored;
    (void)std::filesystem::remove(path_from_utf8(temporary), ignored);
    errno = error;
    return false;
}

std::string write_problem(const std::string& path, int error) {
    if (error == EACCES && planted_link_on_the_way(path.c_str()))
        return PLANTED_LINK_TEXT;
    return std::strerror(error);
}
