// Reaching a file by its name without following a link that another user
// planted in a world-writable folder. The kernel's fs.protected_symlinks does
// so only where it is switched on, and only in sticky folders; the programs
// write their files as root too, into folders such as /tmp, so they keep the
// rule themselves: in a world-writable folder, sticky or not, a link is
// followed only when it belongs to the user who follows it or to the
// folder's owner. Elsewhere only those who may write the folder could have
// put the link there. The walk goes one name at a time from descriptor to
// descriptor, so what is checked is what is followed.
#pragma once

#include <string>
#include <sys/types.h>

// A folder, open as an O_PATH descriptor that the holder closes, and a name
// in it.
struct name_in_folder {
    int folder = -1;
    std::string name;
};

enum class walk_result {
    reached,
    // A link on the way that another user planted in a world-writable
    // folder; errno is EACCES, as the kernel's own rule leaves it.
    planted_link,
    // errno says why.
    failed,
};

// The folder that holds the last name of `path`, reached through the links
// on the way by the rule, and that name, which is not looked at.
walk_result walk_to_folder(const char* path, name_in_folder& reached);

// Opens `path` as open(2) does with `flags` and `mode`, following the links
// on the way and a link in its last place by the rule, and says where the
// file opened lies. A link of /proc (a process's open file or folder) names
// what a process holds rather than a place, and the system follows it; the
// file is then in no folder known here (`where.folder` is -1).
walk_result open_by_link_rule(const char* path, int flags, mode_t mode, int& descriptor, name_in_folder& where);
