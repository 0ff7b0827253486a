#include "app/app.h"

#include "kelda_version.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

Fl_Double_Window* info_window;

static const int TITLE_SIZE = 16;
// Orange, RGB 255, 109, 0 in the toolkit's colour cube.
static const Fl_Color TITLE_COLOUR = 91;

Fl_Double_Window* make_info_window() {
    Fl_Double_Window* window = new Fl_Double_Window(355, 190, "KELDA - info");
    window->labelsize(LABEL_SIZE);

    Fl_Box* title = new Fl_Box(10, 10, 335, 35, "K E L D A");
    title->box(FL_EMBOSSED_FRAME);
    title->labeltype(FL_SHADOW_LABEL);
    title->labelfont(FL_HELVETICA_BOLD);
    title->labelsize(TITLE_SIZE);
    title->labelcolor(TITLE_COLOUR);

    Fl_Box* version = new Fl_Box(10, 65, 335, 25, "version " KELDA_SHOWN_VERSION "   -  by Telvarin 2006");
    version->labelsize(LABEL_SIZE);

    Fl_Box* freeware =
        new Fl_Box(10, 110, 335, 50, "This program is freeware and comes\nwith no warranty of any kind.");
    freeware->labelsize(LABEL_SIZE);

    window->end();
    return window;
}

// On a window that is already shown, show() raises it and restores it from
// the task bar, so there is only ever the one info window.
void show_info_cb(Fl_Widget*, void*) {
    info_window->show();
}
