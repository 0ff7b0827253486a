#include "limit_scan.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

static const size_t DIRENT_BUFFER_SIZE = 64 * 1024;
// A pid of up to ten digits, "/statm" or "/exe", and the terminator.
static const size_t PID_PATH_SIZE = 32;
static const size_t MAX_PID_DIGITS = 10;
static const size_t STATM_SIZE = 128;
static const char EXE_SUFFIX[] = "/exe";
static const char STATM_SUFFIX[] = "/statm";

alignas(dirent64) static char dirent_buffer[DIRENT_BUFFER_SIZE];
static int proc_fd = -1;

// The length of a name made of decimal digits only, or 0.
static size_t digits_of(const char* text) {
    size_t length = 0;
    while (text[length] >= '0' && text[length] <= '9')
        ++length;
    return text[length] == '\0' ? length : 0;
}

// "<pid><suffix>" by hand: formatting functions cost more than the calls
// they would prepare.
static void pid_path(char* out, const char* pid, size_t digits, const char* suffix, size_t suffix_size) {
    memcpy(out, pid, digits);
    memcpy(out + digits, suffix, suffix_size);
}

// Space, \t, \n, \v, \f and \r; and A to Z folded, as the program's rule has it.
static bool is_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
static char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The last component of the link target against the typed name, both with
// white space skipped and case folded.
static bool base_name_matches(const char* target, size_t length, const char* typed_name) {
    const char* slash = static_cast<const char*>(memrchr(target, '/', length));
    const char* name = slash ? slash + 1 : target;
    const char* end = target + length;
    for (;;) {
        while (name < end && is_white_space(*name))
            ++name;
        while (*typed_name && is_white_space(*typed_name))
            ++typed_name;
        if (name == end || *typed_name == '\0')
            return name == end && *typed_name == '\0';
        if (folded(*name) != folded(*typed_name))
            return false;
        ++name;
        ++typed_name;
    }
}

// The second field of statm, the resident pages; 0 when the process is gone.
static unsigned long long resident_pages_of(const char* pid, size_t digits) {
    char path[PID_PATH_SIZE];
    pid_path(path, pid, digits, STATM_SUFFIX, sizeof STATM_SUFFIX);
    int fd = openat(proc_fd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[STATM_SIZE];
    ssize_t length = read(fd, text, sizeof text - 1);
    (void)close(fd);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    const char* field = strchr(text, ' ');
    unsigned long long pages = 0;
    if (field)
        for (++field; *field >= '0' && *field <= '9'; ++field)
            pages = pages * 10 + static_cast<unsigned>(*field - '0');
    return pages;
}

int limit_scan(const char* typed_name, unsigned long long& resident_pages) {
    if (proc_fd < 0)
        proc_fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc_fd < 0 || lseek(proc_fd, 0, SEEK_SET) < 0)
        return -1;
    int processes = 0;
    for (;;) {
        ssize_t length = getdents64(proc_fd, dirent_buffer, sizeof dirent_buffer);
        if (length <= 0)
            return length < 0 ? -1 : processes;
        for (ssize_t offset = 0; offset < length;) {
            const dirent64* entry = reinterpret_cast<const dirent64*>(dirent_buffer + offset);
            offset += entry->d_reclen;
            const size_t digits = digits_of(entry->d_name);
            if (digits == 0 || digits > MAX_PID_DIGITS)
                continue;
            ++processes;
            char path[PID_PATH_SIZE];
            pid_path(path, entry->d_name, digits, EXE_SUFFIX, sizeof EXE_SUFFIX);
            char target[PATH_MAX];
            ssize_t target_length = readlinkat(proc_fd, path, target, sizeof target);
            if (target_length > 0 && base_name_matches(target, static_cast<size_t>(target_length), typed_name))
                resident_pages += resident_pages_of(entry->d_name, digits);
        }
    }
}
