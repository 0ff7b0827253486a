// Holds a file open as another program would, from the moment it prints
// "held" until its standard input ends:
//   hold_file running PATH   as Windows holds a running program's file
//   hold_file in-place PATH  as a virus scanner or a backup holds a file
//   hold_file reading PATH   as a reader that locks what it reads
#include "tests/win32/file_holder.h"

#include <cstdio>
#include <cstring>

struct hold_kind {
    const char* mode;
    void* (*hold)(const char* path);
};

static const hold_kind HOLD_KINDS[] = {
    {"running", hold_as_running_program},
    {"in-place", hold_in_place},
    {"reading", hold_reading_with_locks},
};

int main(int argc, char** argv) {
    void* (*hold)(const char*) = nullptr;
    for (const hold_kind& kind : HOLD_KINDS)
        if (argc == 3 && std::strcmp(argv[1], kind.mode) == 0)
            hold = kind.hold;
    if (hold == nullptr) {
        std::fprintf(stderr, "usage: hold_file running|in-place|reading PATH\n");
        return 2;
    }
    void* held = hold(argv[2]);
    if (held == nullptr) {
        std::fprintf(stderr, "hold_file: cannot open %s\n", argv[2]);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    let_go(held);
    return 0;
}
