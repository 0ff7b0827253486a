#include "platform/files.h"

#include <cstdio>

// A rename within one file system replaces the target in one step, whoever
// holds it open.
bool move_into_place(const char* temporary, const char* path) {
    return std::rename(temporary, path) == 0;
}
