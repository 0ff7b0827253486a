// MoveFileEx replaces the target in one step, as rename does elsewhere, but
// Windows refuses while another program holds the target open without
// sharing it for deletion, as most readers do (the metrics exporter reads
// the file at every scrape), and wine refuses while it is open at all. Such
// a hold lasts one read, so the move is tried again for a while before it is
// given up.
#include "platform/files.h"
#include "platform/win32/wide_text.h"
#include "platform/win32_api.h"

#include <cerrno>

static const int MOVE_ATTEMPTS = 20;
static const DWORD PAUSE_BETWEEN_ATTEMPTS_MS = 50;

static int error_number(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
    }
}

bool move_into_place(const char* temporary, const char* path) {
    const std::wstring wide_temporary = wide_from_utf8(temporary);
    const std::wstring wide_path = wide_from_utf8(path);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(wide_temporary.c_str(), wide_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!held || attempt == MOVE_ATTEMPTS) {
            errno = error_number(error);
            return false;
        }
        Sleep(PAUSE_BETWEEN_ATTEMPTS_MS);
    }
}
