// Files as the program keeps them: the log that several writers append to,
// and the new files that replace an old one in one step. Paths are in UTF-8
// on every system (path_from_utf8 in platform/utf8_names.h).
#pragma once

#include <cstdint>
#include <cstdio>

// The log file is opened through these, so that the program never waits on
// it for long, the writers that share one file take turns, and every tick can
// take back a write that did not get in whole.
//
// The writers' turns are kept with a lock file beside the log (its name and
// LOG_LOCK_SUFFIX), which exists only while a writer has its turn and which
// only those who may write the log can open: a lock on the log itself could
// be taken by anyone who may read it, and hold every writer up. The file is
// made afresh for each turn and removed as the turn ends; one left by a
// writer that died in its turn is taken and removed by the next. Where no
// such file can be made (a folder that takes no new file), or where another
// user planted one in a world-writable folder, the log is written without a
// turn, as on a file system that keeps no locks.
constexpr char LOG_LOCK_SUFFIX[] = ".lock";
// The writers' hold on their turn; null when the file is written without one.
struct writers_turn;
struct appending_file {
    std::FILE* file;
    // Both taken during the turn, so no other writer changes them before
    // the tick is over.
    uint64_t size;
    // -1 when the file is empty, or may be written but not read.
    int last_byte;
    writers_turn* turn;
};
enum class open_result {
    opened,
    // Another writer had its turn for all of the wait.
    busy,
    // Nothing there that takes lines, or it could not be opened.
    refused,
    // A link on the way was planted by another user in a world-writable
    // folder, and not followed.
    planted_link,
};
// Opens `path` to append in binary mode, creating a regular file when nothing
// is there, without waiting on what is there; then takes the writers' turn,
// waiting up to `turn_wait_seconds` for another writer to finish (0: one
// try). A symbolic link is followed, on the way and in the last place,
// unless another user planted it in a world-writable folder (sticky, as
// /tmp, or not): there only the writer's own links and those of the folder's
// owner are followed. Refused when what was opened is not a regular file. A
// FIFO would hold the open until a reader came, freezing the window, and a
// write after its reader left would end the program with SIGPIPE; a socket or
// a device (/dev/full, a terminal) keeps no lines to read later. None of them
// can be cut back to a size.
open_result open_locked_to_append(const char* path, double turn_wait_seconds, appending_file& opened);
// Cuts the open file back to `size` bytes; false when the system refuses.
// Through the open file rather than its path, so that it reaches the file
// written even when the name has since been given to another one.
bool truncate_open_file(std::FILE* file, uint64_t size);
// Closes the file and gives the turn up; false when the close failed.
bool unlock_and_close(appending_file& opened);

// Creates `path` as a new, empty file to write in binary mode, never
// following a link and never opening what is already there (a FIFO, a link
// to another file, another program's file of the same name): null, with
// errno EEXIST, when anything has that name. Links on the way to its folder
// are followed by the log's rule; errno is EACCES for a planted one.
std::FILE* create_new_file(const char* path);

// Gives the file at `temporary` the name `path` in one step, replacing the
// file that had it, so a reader opening `path` finds the old file or the new,
// never neither and never half of one. Both are in the same folder, reached
// as create_new_file reaches it. False (with errno set) when it could not.
bool move_into_place(const char* temporary, const char* path);

// Whether a link on the way to the folder of `path` was planted by another
// user in a world-writable folder, so that the functions above refuse it.
bool planted_link_on_the_way(const char* path);

// From this call on, a write past the file-size limit, or into a pipe whose
// reader has gone, fails with EFBIG or EPIPE like any refused write instead
// of ending the program. A handler that does nothing rather than an ignored
// signal, so that a program started from this one gets the usual behaviour
// back. Windows raises no signal for either.
void survive_refused_writes();
