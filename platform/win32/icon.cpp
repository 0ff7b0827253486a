// The window icon on Windows: the system's own icon handle, loaded from the
// executable's resources, handed to the toolkit as it is.
#include "platform/window_icon.h"

#include <FL/Fl_Window.H>

// FLTK 1.3's window-handle form, icon(const void*), not icons(HICON, HICON):
// the first window shown registers the toolkit's window class, and when that
// window carries only icons(...) handles the toolkit drops them for the
// generic application icon. The handle given here becomes the class icon
// instead, which each window of the class shows.
void set_window_icon(Fl_Window* window, HICON icon) {
    if (icon)
        window->icon(static_cast<const void*>(icon));
}
