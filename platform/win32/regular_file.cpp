// Opening the log file, taking turns with its other writers, and cutting it
// back, on Windows. Also linked into the fake backend there: the log tests
// write real files.
#include "platform/files.h"
#include "platform/win32/wide_text.h"
#include "platform/win32_api.h"

#include <io.h>

#include <chrono>
#include <string>
#include <thread>

// A lock on the log itself would not do: any program that may read the log
// can lock any range of it through its read handle, and a writer would wait
// on it. The turn is the lock file beside the log, opened without sharing, so
// that a second open of it fails while a writer has it; the system removes it
// when its handle closes, also when the writer dies.
struct writers_turn {
    HANDLE lock;
};

static const std::chrono::milliseconds TURN_RETRY_PAUSE(10);

static HANDLE handle_of(std::FILE* file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

// False when another writer kept its turn for the whole wait. A lock file
// that cannot be made (a folder that takes no new file) leaves the log to be
// written without a turn.
static bool take_turn(const char* path, double wait_seconds, writers_turn*& turn) {
    turn = nullptr;
    const std::string lock_path = std::string(path) + LOG_LOCK_SUFFIX;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
    for (;;) {
        const HANDLE lock = CreateFileA(lock_path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (lock != INVALID_HANDLE_VALUE) {
            turn = new writers_turn{lock};
            return true;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(TURN_RETRY_PAUSE);
    }
}

static void give_turn_up(writers_turn* turn) {
    if (turn == nullptr)
        return;
    CloseHandle(turn->lock);
    delete turn;
}

static int last_byte_of(int descriptor, long long length) {
    unsigned char last = 0;
    if (length <= 0 || _lseeki64(descriptor, length - 1, SEEK_SET) < 0 || _read(descriptor, &last, 1) != 1)
        return -1;
    return last;
}

open_result open_locked_to_append(const char* path, double turn_wait_seconds, appending_file& opened) {
    // Read too, to see how the file ends; a file that may only be written is
    // still taken. Every write goes to the end whatever was read.
    const std::wstring wide_path = wide_from_utf8(path);
    std::FILE* file = _wfopen(wide_path.c_str(), L"a+b");
    if (file == nullptr)
        file = _wfopen(wide_path.c_str(), L"ab");
    if (file == nullptr)
        return open_result::refused;
    // A disk file is the only kind whose size is known and can be cut back;
    // a pipe, a console or a device such as NUL is refused.
    const int descriptor = _fileno(file);
    if (GetFileType(handle_of(file)) != FILE_TYPE_DISK) {
        std::fclose(file);
        return open_result::refused;
    }
    writers_turn* turn = nullptr;
    if (!take_turn(path, turn_wait_seconds, turn)) {
        std::fclose(file);
        return open_result::busy;
    }
    const long long length = _filelengthi64(descriptor);
    if (length < 0) {
        std::fclose(file);
        give_turn_up(turn);
        return open_result::refused;
    }
    opened.file = file;
    opened.size = static_cast<uint64_t>(length);
    opened.last_byte = last_byte_of(descriptor, length);
    opened.turn = turn;
    return open_result::opened;
}

bool truncate_open_file(std::FILE* file, uint64_t size) {
    return _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
}

// The log is closed before the turn is given up, so that the next writer
// finds everything in it.
bool unlock_and_close(appending_file& opened) {
    const bool closed = std::fclose(opened.file) == 0;
    give_turn_up(opened.turn);
    opened.turn = nullptr;
    return closed;
}
