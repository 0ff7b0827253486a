#include "app/app.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>

Fl_Double_Window* help_window;
Fl_Help_View* help_view;
char help_text[HELP_TEXT_SIZE];

Fl_Double_Window* make_help_window() {
    Fl_Double_Window* window = new Fl_Double_Window(710, 445, "KELDA - help");
    window->labelsize(12);
    help_view = new Fl_Help_View(5, 5, 700, 435);
    window->end();
    return window;
}

void build_help_document(char* out) { out[0] = '\0'; }

void show_help_cb(Fl_Widget*, void*) { help_window->show(); }
