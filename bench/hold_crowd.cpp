// Holds a crowd of sleeping processes for a script that measures at a larger
// process table: it starts them, says "ready" on standard output, and ends
// them all at SIGTERM or SIGINT, or after SECONDS should nobody ask.
//   kelda_hold_crowd COUNT PROGRAM SECONDS
#include "sleeping_children.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: kelda_hold_crowd COUNT PROGRAM SECONDS\n", stderr);
        return 2;
    }
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const sleeping_children crowd(std::atoi(argv[1]), argv[2]);
    std::printf("ready %d\n", crowd.size());
    std::fflush(stdout);
    const timespec longest{std::atol(argv[3]), 0};
    (void)sigtimedwait(&stops, nullptr, &longest);
    return 0;
}
