// Files as the program keeps them: the log that several writers append to,
// and the new files that replace an old one in one step. Paths are in UTF-8
// on every system (path_from_utf8 in platform/utf8_names.h).
#pragma once

#include <cstdint>
#include <cstdio>

// The log file is opened through these, so that the program never waits on
// it for long, the writers that share one file take turns, and every tick can
// take back a write that did not get in whole.
struct appending_file {
    std::FILE* file;
    // Both taken while the file is locked, so no other writer changes them
    // before the tick is over.
    uint64_t size;
    // -1 when the file is empty, or may be written but not read.
    int last_byte;
};
// Opens `path` to append in binary mode, creating a regular file when nothing
// is there, without waiting on what is there; then takes the lock that every
// writer of a log takes for its tick, waiting up to `lock_wait_seconds` for
// another writer to finish. False when it cannot be opened, when what was
// opened is not a regular file (a symbolic link to one is followed), or when
// the lock did not come in time. A FIFO would hold the open until a reader
// came, freezing the window, and a write after its reader left would end the
// program with SIGPIPE; a socket or a device (/dev/full, a terminal) keeps no
// lines to read later. None of them can be cut back to a size. A file system
// that keeps no locks is written without one.
bool open_locked_to_append(const char* path, double lock_wait_seconds, appending_file& opened);
// Cuts the open file back to `size` bytes; false when the system refuses.
// Through the open file rather than its path, so that it reaches the file
// written even when the name has since been given to another one.
bool truncate_open_file(std::FILE* file, uint64_t size);
// Gives the lock up and closes the file; false when the close failed.
bool unlock_and_close(std::FILE* file);

// Creates `path` as a new, empty file to write in binary mode, never
// following a link and never opening what is already there (a FIFO, a link
// to another file, another program's file of the same name): null, with
// errno EEXIST, when anything has that name.
std::FILE* create_new_file(const char* path);

// Gives the file at `temporary` the name `path` in one step, replacing the
// file that had it, so a reader opening `path` finds the old file or the new,
// never neither and never half of one. Both are in the same folder. False
// (with errno set) when it could not.
bool move_into_place(const char* temporary, const char* path);
