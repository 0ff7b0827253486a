// The window program's error box, and the window it belongs to.
#pragma once

#include "platform/win32_api.h"

class Fl_Window;

// The program's one message box: caption "Orvane", error icon, one OK
// button; returns when the user has dismissed it. It belongs to `owner`, the
// window whose work it reports: it stays in front of that window, which takes
// no clicks or keys until the box is closed.
void error_box(const char* text, Fl_Window* owner);
// The system's handle of a shown toolkit window, as a message box's owner;
// null where the backend's box needs none.
HWND window_handle(Fl_Window* window);
