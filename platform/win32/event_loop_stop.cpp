// The window program's stop requests on Windows, which has no signals: closing
// a window comes as an event of its own, and the end of the session as
// WM_ENDSESSION, after which the system may end the process at any moment.
// The program stops then, between events; a tick runs on the same thread
// from its start to its end, so none is cut off.
#include "platform/stop_requests.h"
#include "platform/win32_api.h"

#include <FL/Fl.H>
#include <FL/x.H>

static void (*stop_program)();

// The toolkit hands on the messages it does not know, in fl_msg.
static int take_session_end(int event) {
    if (event == 0 && fl_msg.message == WM_ENDSESSION && fl_msg.wParam)
        stop_program();
    return 0;
}

void watch_stop_requests(void (*stop)()) {
    if (stop_program == nullptr)
        Fl::add_handler(take_session_end);
    stop_program = stop;
}
