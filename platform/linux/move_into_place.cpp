#include "platform/files.h"
#include "platform/linux/path_walk.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

// A rename within one file system replaces the target in one step, whoever
// holds it open. A link at the target's name is replaced, not followed.
bool move_into_place(const char* temporary, const char* path) {
    name_in_folder from;
    name_in_folder to;
    bool moved = walk_to_folder(temporary, from) == walk_result::reached &&
                 walk_to_folder(path, to) == walk_result::reached &&
                 renameat(from.folder, from.name.c_str(), to.folder, to.name.c_str()) == 0;
    const int error = errno;
    for (int folder : {from.folder, to.folder})
        if (folder >= 0)
            close(folder);
    errno = error;
    return moved;
}
