#include "sleeping_children.h"

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Enough for the table sizes worth measuring, few enough to stay polite.
static const int MAX_CHILDREN = 4000;
// Longer than any comparison runs; the children are killed at its end.
static const char SLEEP_SECONDS[] = "3600";

sleeping_children::sleeping_children(int count, const char* program) {
    count = std::min(count, MAX_CHILDREN);
    pids_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child < 0)
            break;
        if (child == 0) {
            // An interrupted benchmark leaves no crowd behind.
            (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
            execl(program, program, SLEEP_SECONDS, static_cast<char*>(nullptr));
            _exit(127);
        }
        pids_.push_back(child);
    }
}

sleeping_children::~sleeping_children() {
    for (pid_t child : pids_)
        kill(child, SIGKILL);
    for (pid_t child : pids_)
        waitpid(child, nullptr, 0);
}
