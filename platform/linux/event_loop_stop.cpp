// The window program's stop requests. The signals are caught by a handler
// that only puts a byte into a pipe, and the event loop watches the pipe: the
// program stops between events, and a tick, which runs on the same thread
// from its start to its end, is never cut off. Caught rather than left to end
// the program, a signal does not cut a write in progress short either.
#include "platform/files.h"
#include "platform/linux/stop_signals.h"
#include "platform/stop_requests.h"

#include <FL/Fl.H>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

static int request_pipe[2] = {-1, -1};
static void (*stop_program)();

static void note_request(int) {
    const int saved_errno = errno;
    const char request = 1;
    // Should the pipe be full, it holds requests enough.
    const ssize_t written = write(request_pipe[1], &request, sizeof request);
    (void)written;
    errno = saved_errno;
}

static void take_requests(int descriptor, void*) {
    char requests[64];
    while (read(descriptor, requests, sizeof requests) > 0)
        continue;
    stop_program();
}

void watch_stop_requests(void (*stop)()) {
    stop_program = stop;
    if (request_pipe[0] >= 0)
        return;
    survive_refused_writes();
    if (pipe2(request_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Fl::add_fd(request_pipe[0], FL_READ, take_requests);
    catch_stop_signals(note_request);
}
