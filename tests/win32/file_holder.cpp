/*
 * Opens an existing file for reading with a chosen share mode, so that a test can see how other
 * code fares against a file held in that way. Each holder returns the handle as an opaque pointer,
 * or nullptr when the open fails; let_go closes it.
 */
#include "tests/win32/file_holder.h"

#include <windows.h>

static void* hold(const char* path, DWORD others_may) {
    const HANDLE held =
        CreateFileA(path, GENERIC_READ, others_may, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return held == INVALID_HANDLE_VALUE ? nullptr : held;
}

void* hold_without_sharing(const char* path) {
    return hold(path, 0);
}

void* hold_as_running_program(const char* path) {
    return hold(path, FILE_SHARE_READ | FILE_SHARE_DELETE);
}

void* hold_in_place(const char* path) {
    return hold(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

void* hold_reading_with_locks(const char* path) {
    const HANDLE held = static_cast<HANDLE>(hold(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    LARGE_INTEGER size = {};
    if (held == nullptr || !GetFileSizeEx(held, &size))
        return held;
    OVERLAPPED start = {};
    OVERLAPPED far_past_the_end = {};
    far_past_the_end.Offset = 0xFFFFFFFE;
    far_past_the_end.OffsetHigh = 0x7FFFFFFF;
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    // Only a non-empty file gets its contents locked. The second lock covers one byte far past the
    // end. If either lock fails, the handle is closed and nullptr is returned.
    if ((size.QuadPart > 0 && !LockFileEx(held, flags, 0, size.LowPart, size.HighPart, &start)) ||
        !LockFileEx(held, flags, 0, 1, 0, &far_past_the_end)) {
        CloseHandle(held);
        return nullptr;
    }
    return held;
}

void let_go(void* held) {
    CloseHandle(static_cast<HANDLE>(held));
}
