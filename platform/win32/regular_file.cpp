// Opening the log file, taking turns with its other writers, and cutting it
// back, on Windows. Also linked into the fake backend there: the log tests
// write real files.
#include "platform/files.h"
#include "platform/win32/wide_text.h"
#include "platform/win32_api.h"

#include <io.h>

#include <chrono>
#include <thread>

// Windows' byte-range locks keep every other handle from reading or writing
// the bytes locked. The writers lock one byte far past the end of any log
// instead, so that the lock only makes them take turns, and a reader (a
// spreadsheet, `kelda-log plot`) never waits.
static const DWORD LOCK_OFFSET_HIGH = 0x7FFFFFFF;
static const DWORD LOCK_OFFSET_LOW = 0xFFFFFFFE;
static const DWORD LOCK_LENGTH = 1;
static const std::chrono::milliseconds LOCK_RETRY_PAUSE(10);

static OVERLAPPED lock_place() {
    OVERLAPPED place = {};
    place.Offset = LOCK_OFFSET_LOW;
    place.OffsetHigh = LOCK_OFFSET_HIGH;
    return place;
}

static HANDLE handle_of(std::FILE* file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

static bool lock_within(HANDLE handle, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        OVERLAPPED place = lock_place();
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, LOCK_LENGTH, 0, &place))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION)
            return true;  // a file system without locks: written as before
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(LOCK_RETRY_PAUSE);
    }
}

static int last_byte_of(int descriptor, long long length) {
    unsigned char last = 0;
    if (length <= 0 || _lseeki64(descriptor, length - 1, SEEK_SET) < 0 || _read(descriptor, &last, 1) != 1)
        return -1;
    return last;
}

bool open_locked_to_append(const char* path, double lock_wait_seconds, appending_file& opened) {
    // Read too, to see how the file ends; a file that may only be written is
    // still taken. Every write goes to the end whatever was read.
    const std::wstring wide_path = wide_from_utf8(path);
    std::FILE* file = _wfopen(wide_path.c_str(), L"a+b");
    if (file == nullptr)
        file = _wfopen(wide_path.c_str(), L"ab");
    if (file == nullptr)
        return false;
    // A disk file is the only kind whose size is known and can be cut back;
    // a pipe, a console or a device such as NUL is refused.
    const int descriptor = _fileno(file);
    const HANDLE handle = handle_of(file);
    if (GetFileType(handle) != FILE_TYPE_DISK || !lock_within(handle, lock_wait_seconds)) {
        std::fclose(file);
        return false;
    }
    const long long length = _filelengthi64(descriptor);
    if (length < 0) {
        (void)unlock_and_close(file);
        return false;
    }
    opened.file = file;
    opened.size = static_cast<uint64_t>(length);
    opened.last_byte = last_byte_of(descriptor, length);
    return true;
}

bool truncate_open_file(std::FILE* file, uint64_t size) {
    return _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
}

// Closing the handle frees its locks only when the system gets round to it;
// the next writer should not wait for that.
bool unlock_and_close(std::FILE* file) {
    OVERLAPPED place = lock_place();
    (void)UnlockFileEx(handle_of(file), 0, LOCK_LENGTH, 0, &place);
    return std::fclose(file) == 0;
}
