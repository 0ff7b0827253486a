// Opening the log file without waiting, taking turns with its other writers,
// and cutting it back. Also linked into the fake backend: the log tests write
// real files.
#include "platform/files.h"
#include "platform/linux/path_walk.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

static const mode_t NEW_FILE_MODE = 0666;  // less the umask, as fopen makes it
static const mode_t WRITE_PERMISSIONS = 0222;
static const std::chrono::milliseconds TURN_RETRY_PAUSE(10);

struct writers_turn {
    // The log's folder, to remove the lock file from when the turn ends.
    int folder;
    std::string lock_name;
    int lock;
};

// O_NONBLOCK makes the open of a FIFO without a reader fail at once instead
// of waiting for one; O_NOCTTY keeps a terminal from becoming the program's
// own.
static const int APPEND_FLAGS = O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

static walk_result open_without_waiting(const char* path, int& descriptor, name_in_folder& where) {
    // Read too, to see how the file ends; a file that may only be written is
    // still taken.
    walk_result opened = open_by_link_rule(path, O_RDWR | APPEND_FLAGS, NEW_FILE_MODE, descriptor, where);
    if (opened == walk_result::failed && errno == EACCES)
        opened = open_by_link_rule(path, O_WRONLY | APPEND_FLAGS, NEW_FILE_MODE, descriptor, where);
    return opened;
}

// A lock file of another user in a world-writable folder may be a trap: the
// kernel's fs.protected_regular rule, with the log written without a turn.
static bool lock_file_to_trust(int folder, int lock) {
    struct stat folder_status;
    struct stat lock_status;
    if (fstat(folder, &folder_status) != 0 || fstat(lock, &lock_status) != 0 || !S_ISREG(lock_status.st_mode))
        return false;
    return (folder_status.st_mode & S_IWOTH) == 0 || lock_status.st_uid == geteuid() ||
           lock_status.st_uid == folder_status.st_uid;
}

// A lock of the open file description, not of the process: two writers in
// one process exclude each other too. EAGAIN: another writer has it; any
// other failure is a file system that keeps no locks.
static bool lock_whole_file(int descriptor, bool& held_by_another) {
    struct flock whole_file = {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    const bool locked = fcntl(descriptor, F_OFD_SETLK, &whole_file) == 0;
    held_by_another = !locked && (errno == EAGAIN || errno == EACCES || errno == EINTR);
    return locked;
}

// The writer before may have removed the lock file between our open and our
// lock; then the turn is in the file now at the name, if any.
static bool still_at_its_name(int folder, const std::string& name, int lock) {
    struct stat at_name;
    struct stat locked;
    return fstatat(folder, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) == 0 && fstat(lock, &locked) == 0 &&
           at_name.st_dev == locked.st_dev && at_name.st_ino == locked.st_ino;
}

enum class turn_result { taken, without_turn, busy };

// One try at the turn; the lock file stays open only when it is taken. A new
// lock file gets the log's write permissions and none other, so that whoever
// may write the log may take a turn and nobody else may open it. Nothing is
// followed and nothing waits.
static turn_result try_turn(int folder, const std::string& lock_name, mode_t log_mode, int& lock) {
    const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    lock = openat(folder, lock_name.c_str(), flags | O_CREAT | O_EXCL, 0);
    if (lock >= 0) {
        (void)fchmod(lock, log_mode & WRITE_PERMISSIONS);
    } else if (errno == EEXIST) {
        lock = openat(folder, lock_name.c_str(), flags);
        // Gone: the turn before just ended.
        if (lock < 0)
            return errno == ENOENT ? turn_result::busy : turn_result::without_turn;
        if (!lock_file_to_trust(folder, lock)) {
            close(lock);
            return turn_result::without_turn;
        }
    } else {
        return turn_result::without_turn;
    }
    bool held_by_another = false;
    if (lock_whole_file(lock, held_by_another) ? still_at_its_name(folder, lock_name, lock) : !held_by_another)
        return turn_result::taken;
    close(lock);
    return turn_result::busy;
}

// False when another writer kept its turn for the whole wait. `log.folder`
// goes to the turn, or is closed.
static bool take_turn(name_in_folder& log, const struct stat& log_status, double wait_seconds, writers_turn*& turn) {
    turn = nullptr;
    // A file with no name in a folder (a memory file, one just removed)
    // has no place beside it.
    if (log.folder < 0 || log_status.st_nlink == 0) {
        if (log.folder >= 0)
            close(log.folder);
        return true;
    }
    const std::string lock_name = log.name + LOG_LOCK_SUFFIX;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
    for (;;) {
        int lock = -1;
        const turn_result result = try_turn(log.folder, lock_name, log_status.st_mode, lock);
        if (result == turn_result::taken)
            turn = new writers_turn{log.folder, lock_name, lock};
        if (result != turn_result::busy || std::chrono::steady_clock::now() >= deadline) {
            if (turn == nullptr)
                close(log.folder);
            return result != turn_result::busy;
        }
        std::this_thread::sleep_for(TURN_RETRY_PAUSE);
    }
}

static void give_turn_up(writers_turn* turn) {
    if (turn == nullptr)
        return;
    // Removed while still held, so no writer takes a turn in a file that
    // is about to lose its name.
    (void)unlinkat(turn->folder, turn->lock_name.c_str(), 0);
    close(turn->lock);
    close(turn->folder);
    delete turn;
}

static open_result refuse(int descriptor, name_in_folder& where) {
    close(descriptor);
    if (where.folder >= 0)
        close(where.folder);
    return open_result::refused;
}

open_result open_locked_to_append(const char* path, double turn_wait_seconds, appending_file& opened) {
    int descriptor = -1;
    name_in_folder where;
    const walk_result walked = open_without_waiting(path, descriptor, where);
    if (walked != walk_result::reached)
        return walked == walk_result::planted_link ? open_result::planted_link : open_result::refused;
    struct stat status;
    const int flags = fcntl(descriptor, F_GETFL);
    // Checked on the descriptor, so it is the very file opened, not what the
    // name leads to a moment later. Blocking again, so a slow file system
    // is waited for rather than half-written to.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(descriptor, where);
    writers_turn* turn = nullptr;
    if (!take_turn(where, status, turn_wait_seconds, turn)) {
        close(descriptor);
        return open_result::busy;
    }
    std::FILE* file = fstat(descriptor, &status) == 0 ? fdopen(descriptor, "ab") : nullptr;
    if (file == nullptr) {
        close(descriptor);
        give_turn_up(turn);
        return open_result::refused;
    }
    unsigned char last = 0;
    opened.file = file;
    opened.size = static_cast<uint64_t>(status.st_size);
    opened.last_byte = status.st_size > 0 && pread(descriptor, &last, 1, status.st_size - 1) == 1 ? last : -1;
    opened.turn = turn;
    return open_result::opened;
}

bool truncate_open_file(std::FILE* file, uint64_t size) {
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

// The log is closed before the turn is given up, so that the next writer
// finds everything in it.
bool unlock_and_close(appending_file& opened) {
    const bool closed = std::fclose(opened.file) == 0;
    give_turn_up(opened.turn);
    opened.turn = nullptr;
    return closed;
}
