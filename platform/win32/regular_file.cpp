// Opening the log file and cutting it back, on Windows. Also linked into the
// fake backend there: the log tests write real files.
#include "platform/system_services.h"

#include <io.h>

std::FILE* open_regular_file_to_append(const char* path, uint64_t* size) {
    std::FILE* file = std::fopen(path, "ab");
    if (file == nullptr)
        return nullptr;
    int descriptor = _fileno(file);
    // A disk file is the only kind whose size is known and can be cut back;
    // a pipe, a console or a device such as NUL is refused.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    long long length = _filelengthi64(descriptor);
    if (GetFileType(handle) != FILE_TYPE_DISK || length < 0) {
        std::fclose(file);
        return nullptr;
    }
    *size = static_cast<uint64_t>(length);
    return file;
}

bool truncate_open_file(std::FILE* file, uint64_t size) {
    return _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
}
