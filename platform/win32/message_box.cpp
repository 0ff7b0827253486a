// The owner of the program's message box on Windows: the system's handle of
// the toolkit window it reports for. A box without one is centred on the
// screen, can end up behind the window, and leaves that window taking clicks
// that the user cannot see take effect.
#include "platform/error_box.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

HWND window_handle(Fl_Window* window) {
    return window && window->shown() ? fl_xid(window) : nullptr;
}
