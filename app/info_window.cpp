#include "app/app.h"

#include <FL/Fl_Double_Window.H>

Fl_Double_Window* info_window;

Fl_Double_Window* make_info_window() {
    Fl_Double_Window* window = new Fl_Double_Window(355, 190, "KELDA - info");
    window->labelsize(12);
    window->end();
    return window;
}

void show_info_cb(Fl_Widget*, void*) { info_window->show(); }
