// SIGINT, SIGTERM and SIGHUP are blocked and taken with sigtimedwait between
// ticks: one that arrives during a tick stays pending until then, and no
// handler races with the sleep.
#include "platform/files.h"
#include "platform/linux/stop_signals.h"
#include "platform/stop_requests.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>

static const long NANOSECONDS_PER_SECOND = 1000000000L;

void hold_stop_requests() {
    survive_refused_writes();
    sigset_t signals = stop_signals();
    (void)sigprocmask(SIG_BLOCK, &signals, nullptr);
}

static double seconds_now() {
    timespec now = {};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / static_cast<double>(NANOSECONDS_PER_SECOND);
}

bool wait_for_stop_request(double seconds) {
    sigset_t signals = stop_signals();
    const double deadline = seconds_now() + seconds;
    for (;;) {
        double left = deadline - seconds_now();
        if (left < 0.0)
            left = 0.0;
        timespec timeout = {};
        timeout.tv_sec = static_cast<time_t>(left);
        timeout.tv_nsec = static_cast<long>((left - std::floor(left)) * NANOSECONDS_PER_SECOND);
        if (sigtimedwait(&signals, nullptr, &timeout) >= 0)
            return true;
        // Another signal's handler ran (a stopped and continued process):
        // sleep on for the rest of the time.
        if (errno != EINTR)
            return false;
    }
}
