// Ctrl+C, Ctrl+Break, the console window closed and the system shutting
// down reach a console program as calls to its handler, made on a thread of
// their own. The handler only sets an event; the main thread waits on it
// between ticks, so the tick in progress always finishes.
#include "platform/stop_requests.h"
#include "platform/win32_api.h"

#include <cmath>

static const double MILLISECONDS_PER_SECOND = 1000.0;

// Manual reset: once set it stays set, so a request made during a tick is
// found by the wait after it.
static HANDLE stop_requested = nullptr;

static BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: SetEvent(stop_requested); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the process as soon as the handler returns from
        // these (and after some seconds in any case); holding this thread
        // lets the main thread finish its tick and leave with status 0,
        // which ends this thread with it.
        SetEvent(stop_requested);
        Sleep(INFINITE);
        return TRUE;
    default:
        // A user logging off: the system tells every console program of
        // every logoff, and a recording started by the task scheduler must
        // not stop because someone else left. The user's own recording
        // ends with their session.
        return TRUE;
    }
}

void hold_stop_requests() {
    stop_requested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    (void)SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool wait_for_stop_request(double seconds) {
    // Rounded up, so the wait never ends before the next tick is due.
    const DWORD milliseconds = seconds > 0.0 ? static_cast<DWORD>(std::ceil(seconds * MILLISECONDS_PER_SECOND)) : 0;
    return WaitForSingleObject(stop_requested, milliseconds) == WAIT_OBJECT_0;
}
