#include "tests/win32/file_holder.h"

#include <windows.h>

void* hold_without_sharing(const char* path) {
    const HANDLE held = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return held == INVALID_HANDLE_VALUE ? nullptr : held;
}

void let_go(void* held) {
    CloseHandle(static_cast<HANDLE>(held));
}
