#include "cli/replace_file.h"

#include "platform/system_services.h"

#include <cerrno>
#include <cstdio>

// The textfile collector reads only names that end in ".prom"; it passes
// this one by.
static const char TEMPORARY_SUFFIX[] = ".tmp";

bool replace_file(const std::string& path, const std::string& text) {
    const std::string temporary = path + TEMPORARY_SUFFIX;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
    if (written && move_into_place(temporary.c_str(), path.c_str()))
        return true;
    const int error = errno;
    (void)std::remove(temporary.c_str());
    errno = error;
    return false;
}
