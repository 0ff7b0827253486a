// The program's icon on its windows, loaded as the system keeps it
// (LoadIconA of the icon resource APP_ICON_ID).
#pragma once

#include "platform/win32_api.h"

class Fl_Window;

constexpr int APP_ICON_ID = 101;

// FLTK takes a window icon in a different form on each system.
void set_window_icon(Fl_Window* window, HICON icon);
