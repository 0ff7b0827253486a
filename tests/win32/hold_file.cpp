// Holds a file open as another program would, from the moment it prints
// "held" until its standard input ends:
//   hold_file running PATH   as Windows holds a running program's file
//   hold_file in-place PATH  as a virus scanner or a backup holds a file
#include "tests/win32/file_holder.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "running") != 0 && std::strcmp(argv[1], "in-place") != 0)) {
        std::fprintf(stderr, "usage: hold_file running|in-place PATH\n");
        return 2;
    }
    void* held = std::strcmp(argv[1], "running") == 0 ? hold_as_running_program(argv[2]) : hold_in_place(argv[2]);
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
