#include "app/app.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>

Fl_Double_Window* help_window;
Fl_Help_View* help_view;
// The document is built here on the first Help press; the viewer keeps a
// copy of its own.
static char help_text[HELP_TEXT_SIZE];

// Pale yellow, RGB 255, 255, 127 in the toolkit's colour cube. The viewer
// takes its page background from the widget colour each time it lays out the
// document, so this must be set before the first Help press loads the text.
static const Fl_Color PAGE_COLOUR = 175;

Fl_Double_Window* make_help_window() {
    Fl_Double_Window* window = new Fl_Double_Window(710, 445, "KELDA - help");
    window->labelsize(LABEL_SIZE);

    help_view = new Fl_Help_View(5, 5, 700, 435);
    help_view->labelsize(LABEL_SIZE);
    help_view->color(PAGE_COLOUR);

    window->end();
    return window;
}

// On a window that is already shown, show() raises it and restores it from
// the task bar, so there is only ever the one help window.
void show_help_cb(Fl_Widget*, void*) {
    // The viewer lays the document out as soon as it is given, opening every
    // font the page uses; loading it on the first showing spares a user who
    // never reads the help that memory for the whole run.
    if (!help_view->value()) {
        build_help_document(help_text);
        help_view->value(help_text);
    }
    help_window->show();
}
