// Kept apart from the memory query: a backend's message box may need the
// toolkit, and a program without windows must not pull it in.
#include "platform/error_box.h"
#include "platform/win32_api.h"

static const char ERROR_BOX_CAPTION[] = "Orvane";

void error_box(const char* text, Fl_Window* owner) {
    (void)MessageBoxA(window_handle(owner), text, ERROR_BOX_CAPTION, MB_ICONERROR);
}
