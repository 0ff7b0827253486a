// The window icon on Windows: the system's own icon handle, loaded from the
// executable's resources, handed to the toolkit as it is.
#include "platform/system_services.h"

#include <FL/Fl_Window.H>

// One image serves both sizes; Windows scales it for the title bar.
void set_window_icon(Fl_Window* window, HICON icon) {
    if (icon)
        window->icons(icon, icon);
}
