#include "app/app.h"

#include <FL/Fl_Window.H>

Fl_Window* monitor_window;
Fl_Chart* load_chart;
Fl_Box* caption_label;
Fl_Box* top_scale_label;
Fl_Box* bottom_scale_label;
Fl_Check_Button* log_switch;
Fl_Check_Button* tab_switch;
Fl_Input* process_name_input;

Fl_Window* make_monitor_window() {
    Fl_Window* window = new Fl_Window(500, 340, "KELDA - 1.0");
    window->labelsize(12);
    window->end();
    return window;
}

void log_switch_cb(Fl_Widget*, void*) {}
