/*
 * Gives SIGXFSZ and SIGPIPE a handler that does nothing, so a write the system refuses fails with
 * an error instead of ending the program.
 */
#include "platform/files.h"

#include <csignal>

static const int REFUSED_WRITE_SIGNALS[] = {SIGXFSZ, SIGPIPE};

static void do_nothing(int) {}

void survive_refused_writes() {
    struct sigaction action = {};
    action.sa_handler = do_nothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : REFUSED_WRITE_SIGNALS)
        (void)sigaction(signal, &action, nullptr);
}
