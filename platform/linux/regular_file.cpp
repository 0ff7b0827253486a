// Opening the log file without waiting, taking turns with its other writers,
// and cutting it back. Also linked into the fake backend: the log tests write
// real files.
#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

static const mode_t NEW_FILE_MODE = 0666;  // less the umask, as fopen makes it
static const std::chrono::milliseconds LOCK_RETRY_PAUSE(10);

static int open_without_waiting(const char* path) {
    // O_NONBLOCK makes the open of a FIFO without a reader fail at once
    // instead of waiting for one; O_NOCTTY keeps a terminal from becoming
    // the program's own.
    const int flags = O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // Read too, to see how the file ends; a file that may only be written is
    // still taken.
    int descriptor = open(path, O_RDWR | flags, NEW_FILE_MODE);
    if (descriptor < 0 && errno == EACCES)
        descriptor = open(path, O_WRONLY | flags, NEW_FILE_MODE);
    return descriptor;
}

// A lock of the open file description, not of the process: two writers in
// one process exclude each other too, and closing another descriptor of the
// file does not drop it. Advisory: readers never wait.
static bool lock_within(int descriptor, double seconds) {
    struct flock whole_file = {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (fcntl(descriptor, F_OFD_SETLK, &whole_file) == 0)
            return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return true;  // a file system without locks: written as before
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(LOCK_RETRY_PAUSE);
    }
}

bool open_locked_to_append(const char* path, double lock_wait_seconds, appending_file& opened) {
    int descriptor = open_without_waiting(path);
    if (descriptor < 0)
        return false;
    struct stat status;
    int flags = fcntl(descriptor, F_GETFL);
    // Checked on the descriptor, so it is the very file opened, not what the
    // name leads to a moment later. Blocking again, so a slow file system
    // is waited for rather than half-written to.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0 || !lock_within(descriptor, lock_wait_seconds) ||
        fstat(descriptor, &status) != 0) {
        close(descriptor);
        return false;
    }
    std::FILE* file = fdopen(descriptor, "ab");
    if (file == nullptr) {
        close(descriptor);
        return false;
    }
    unsigned char last = 0;
    opened.file = file;
    opened.size = static_cast<uint64_t>(status.st_size);
    opened.last_byte = status.st_size > 0 && pread(descriptor, &last, 1, status.st_size - 1) == 1 ? last : -1;
    return true;
}

bool truncate_open_file(std::FILE* file, uint64_t size) {
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

// The lock goes with the last descriptor of the open file.
bool unlock_and_close(std::FILE* file) {
    return std::fclose(file) == 0;
}
