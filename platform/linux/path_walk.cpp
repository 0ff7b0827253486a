#include "platform/linux/path_walk.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

// As many as the kernel follows in one walk.
static const int MAX_LINKS_FOLLOWED = 40;
static const int WALK_FLAGS = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// Puts `descriptor` in the place of the one `held` had, closing that.
static void hold(int& held, int descriptor) {
    if (held >= 0)
        close(held);
    held = descriptor;
}

static bool may_follow(int folder, int link) {
    struct stat folder_status;
    struct stat link_status;
    if (fstat(folder, &folder_status) != 0 || fstat(link, &link_status) != 0)
        return false;
    if ((folder_status.st_mode & S_IWOTH) == 0)
        return true;
    return link_status.st_uid == geteuid() || link_status.st_uid == folder_status.st_uid;
}

static bool in_proc(int folder) {
    struct statfs status;
    return fstatfs(folder, &status) == 0 && status.f_type == PROC_SUPER_MAGIC;
}

// The names of a path in order, without the empty ones and ".".
static std::vector<std::string> names_of(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".")
            names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

static walk_result walk(int& folder, const std::string& path, std::string& last, int& links_followed);

// Moves `folder` to the folder of what the link `link` in it leads to, with
// the last name of its target in `last`.
static walk_result through_link(int& folder, int link, std::string& last, int& links_followed) {
    if (++links_followed > MAX_LINKS_FOLLOWED) {
        errno = ELOOP;
        return walk_result::failed;
    }
    if (!may_follow(folder, link)) {
        errno = EACCES;
        return walk_result::planted_link;
    }
    char target[PATH_MAX];
    const ssize_t length = readlinkat(link, "", target, sizeof target);
    if (length < 0 || static_cast<size_t>(length) >= sizeof target) {
        if (length >= 0)
            errno = ENAMETOOLONG;
        return walk_result::failed;
    }
    return walk(folder, std::string(target, static_cast<size_t>(length)), last, links_followed);
}

// Moves `folder` into its folder `name`, or the folder a link of that name
// leads to.
static walk_result step(int& folder, const std::string& name, int& links_followed) {
    const int next = openat(folder, name.c_str(), WALK_FLAGS);
    struct stat status;
    if (next < 0)
        return walk_result::failed;
    if (fstat(next, &status) != 0 || (!S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode))) {
        close(next);
        errno = ENOTDIR;
        return walk_result::failed;
    }
    if (S_ISDIR(status.st_mode)) {
        hold(folder, next);
        return walk_result::reached;
    }
    if (in_proc(folder)) {
        close(next);
        const int into = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (into < 0)
            return walk_result::failed;
        hold(folder, into);
        return walk_result::reached;
    }
    std::string last;
    const walk_result followed = through_link(folder, next, last, links_followed);
    close(next);
    return followed == walk_result::reached ? step(folder, last, links_followed) : followed;
}

static walk_result walk(int& folder, const std::string& path, std::string& last, int& links_followed) {
    if (path.empty()) {
        errno = ENOENT;
        return walk_result::failed;
    }
    if (path[0] == '/') {
        const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return walk_result::failed;
        hold(folder, root);
    }
    std::vector<std::string> names = names_of(path);
    if (names.empty()) {
        last = ".";
        return walk_result::reached;
    }
    last = std::move(names.back());
    names.pop_back();
    for (const std::string& name : names) {
        const walk_result stepped = step(folder, name, links_followed);
        if (stepped != walk_result::reached)
            return stepped;
    }
    return walk_result::reached;
}

static walk_result walk_from_here(const char* path, int& folder, std::string& last, int& links_followed) {
    folder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return walk_result::failed;
    const walk_result walked = walk(folder, path, last, links_followed);
    if (walked != walk_result::reached)
        hold(folder, -1);
    return walked;
}

walk_result walk_to_folder(const char* path, name_in_folder& reached) {
    int links_followed = 0;
    return walk_from_here(path, reached.folder, reached.name, links_followed);
}

// Whether the open failed on a link in the last place: with O_NOFOLLOW the
// system says ELOOP, or EACCES with O_CREAT in a sticky folder.
static bool is_link(const name_in_folder& where) {
    const int error = errno;
    struct stat status;
    const bool link =
        fstatat(where.folder, where.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
    errno = error;
    return link;
}

// The last name is a link: opened as `flags` say through the system in /proc,
// otherwise followed by the rule to the folder and name it leads to.
static walk_result open_through_link(name_in_folder& where, int flags, mode_t mode, int& descriptor,
                                     int& links_followed) {
    const int link = openat(where.folder, where.name.c_str(), WALK_FLAGS);
    struct stat status;
    if (link < 0 || fstat(link, &status) != 0 || !S_ISLNK(status.st_mode)) {
        if (link >= 0)
            close(link);
        errno = ELOOP;
        return walk_result::failed;
    }
    walk_result followed = walk_result::reached;
    if (in_proc(where.folder)) {
        descriptor = openat(where.folder, where.name.c_str(), flags, mode);
        hold(where.folder, -1);
        if (descriptor < 0)
            followed = walk_result::failed;
    } else {
        followed = through_link(where.folder, link, where.name, links_followed);
    }
    close(link);
    return followed;
}

walk_result open_by_link_rule(const char* path, int flags, mode_t mode, int& descriptor, name_in_folder& where) {
    int links_followed = 0;
    descriptor = -1;
    walk_result walked = walk_from_here(path, where.folder, where.name, links_followed);
    while (walked == walk_result::reached && descriptor < 0) {
        descriptor = openat(where.folder, where.name.c_str(), flags | O_NOFOLLOW, mode);
        if (descriptor < 0)
            walked = is_link(where) ? open_through_link(where, flags, mode, descriptor, links_followed)
                                    : walk_result::failed;
    }
    if (walked != walk_result::reached) {
        hold(where.folder, -1);
        descriptor = -1;
    }
    return walked;
}
