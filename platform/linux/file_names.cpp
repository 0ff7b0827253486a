// Devices live in /dev as files of their own kind, and a folder opened for
// reading fails with EISDIR, which strerror names.
#include "platform/file_names.h"

#include <cstring>

bool names_a_device(const std::string&) {
    return false;
}

std::string file_error_text(const std::string&, int error) {
    return std::strerror(error);
}
