/*
 * Builds the set of stop signals, leaving SIGHUP out when it is already ignored, and installs one
 * handler for each signal in that set.
 */
#include "platform/linux/stop_signals.h"

static const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// A null new action only reads the current disposition and changes nothing.
static bool ignored(int signal) {
    struct sigaction action = {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : STOP_SIGNALS)
        if (signal != SIGHUP || !ignored(signal))
            sigaddset(&signals, signal);
    return signals;
}

void catch_stop_signals(void (*handler)(int)) {
    const sigset_t signals = stop_signals();
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = signals;
    action.sa_flags = SA_RESTART;
    // Only members of the set get the handler, so an ignored SIGHUP stays ignored.
    for (int signal : STOP_SIGNALS)
        if (sigismember(&signals, signal))
            (void)sigaction(signal, &action, nullptr);
}
