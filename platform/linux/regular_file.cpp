// Opening the log file without waiting, and cutting it back. Also linked into
// the fake backend: the log tests write real files.
#include "platform/system_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static const mode_t NEW_FILE_MODE = 0666;  // less the umask, as fopen makes it

std::FILE* open_regular_file_to_append(const char* path, uint64_t* size) {
    // O_NONBLOCK makes the open of a FIFO without a reader fail at once
    // instead of waiting for one; O_NOCTTY keeps a terminal from becoming
    // the program's own.
    int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, NEW_FILE_MODE);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    int flags = fcntl(descriptor, F_GETFL);
    // Checked on the descriptor, so it is the very file opened, not what the
    // name leads to a moment later. Blocking again, so a slow file system
    // is waited for rather than half-written to.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, "ab");
    if (file == nullptr) {
        close(descriptor);
        return nullptr;
    }
    *size = static_cast<uint64_t>(status.st_size);
    return file;
}

bool truncate_open_file(std::FILE* file, uint64_t size) {
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}
