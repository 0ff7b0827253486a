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

void let_go(void* held) {
    CloseHandle(static_cast<HANDLE>(held));
}
