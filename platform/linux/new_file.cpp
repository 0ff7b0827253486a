// A file made new, for a temporary copy that is renamed into place. Also
// linked into the fake backend: the tests of those copies write real files.
#include "platform/files.h"
#include "platform/linux/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

static const mode_t NEW_FILE_MODE = 0666;  // less the umask, as fopen makes it

std::FILE* create_new_file(const char* path) {
    name_in_folder where;
    if (walk_to_folder(path, where) != walk_result::reached)
        return nullptr;
    // O_EXCL refuses whatever has the name, a dangling link included, so
    // nothing is followed and nothing waits: not even a FIFO is opened.
    const int descriptor = openat(where.folder, where.name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, NEW_FILE_MODE);
    close(where.folder);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr)
        close(descriptor);
    return file;
}

bool planted_link_on_the_way(const char* path) {
    name_in_folder where;
    const walk_result walked = walk_to_folder(path, where);
    if (where.folder >= 0)
        close(where.folder);
    return walked == walk_result::planted_link;
}
