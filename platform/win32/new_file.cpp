// A file made new, for a temporary copy that is renamed into place. Also
// linked into the fake backend there: the tests of those copies write real
// files.
#include "platform/files.h"
#include "platform/win32/wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

std::FILE* create_new_file(const char* path) {
    // _O_EXCL creates the file or fails: whatever has the name, a link
    // included, is neither opened nor followed.
    int descriptor = -1;
    if (_wsopen_s(&descriptor, wide_from_utf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
        return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr)
        _close(descriptor);
    return file;
}

// Making a symbolic link takes a privilege on Windows, so no other user
// plants one where a program of ours writes.
bool planted_link_on_the_way(const char*) {
    return false;
}
