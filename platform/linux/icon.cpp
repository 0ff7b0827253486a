#include "platform/win32_api.h"
#include "platform/window_icon.h"
#include "resources/kelda_icon.xpm"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

// The executable stands for itself; any other module has no icons of ours.
static char own_module;

HMODULE GetModuleHandleA(LPCSTR module_name) {
    return module_name ? nullptr : reinterpret_cast<HMODULE>(&own_module);
}

// Like a shared system icon, it is made once and never freed.
HICON LoadIconA(HINSTANCE instance, LPCSTR icon_name) {
    static Fl_RGB_Image* program_icon;
    if (instance != reinterpret_cast<HMODULE>(&own_module) || icon_name != MAKEINTRESOURCEA(APP_ICON_ID))
        return nullptr;
    if (!program_icon) {
        Fl_Pixmap pixmap(kelda_icon_xpm);
        program_icon = new Fl_RGB_Image(&pixmap);
    }
    return program_icon;
}

void set_window_icon(Fl_Window* window, HICON icon) {
    if (icon)
        window->icon(static_cast<const Fl_RGB_Image*>(icon));
}
