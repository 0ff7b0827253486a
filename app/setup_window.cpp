#include "app/app.h"
#include "graph/refresh_interval.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

Fl_Window* setup_window;
// Read only when Start is pressed.
static Fl_Value_Slider* interval_slider;
double refresh_interval = DEFAULT_INTERVAL_SECONDS;

static const int SLIDER_VALUE_SIZE = 14;
static const double PAGE_STEP_SECONDS = 10.0;

// Home, End, Page Up and Page Down move the slider to its ends and by ten
// seconds, as on other desktops' sliders. FLTK's slider answers only the
// arrow keys; the keys it leaves come to the toolkit's handlers as unused
// shortcuts, which spares the program a slider class of its own.
static int slider_page_keys(int event) {
    // The slider goes with the setup window, which is gone once the run ends.
    if (event != FL_SHORTCUT || setup_window == nullptr || Fl::focus() != interval_slider)
        return 0;
    double value = interval_slider->value();
    switch (Fl::event_key()) {
    case FL_Home: value = SHORTEST_INTERVAL_SECONDS; break;
    case FL_End: value = LONGEST_INTERVAL_SECONDS; break;
    case FL_Page_Up: value += PAGE_STEP_SECONDS; break;
    case FL_Page_Down: value -= PAGE_STEP_SECONDS; break;
    default: return 0;
    }
    interval_slider->value(interval_slider->clamp(value));
    return 1;
}

static Fl_Button* add_button(Fl_Button* button, Fl_Callback* callback) {
    button->labelsize(LABEL_SIZE);
    button->callback(callback);
    return button;
}

Fl_Window* make_setup_window() {
    Fl_Window* window = new Fl_Window(330, 80, "KELDA - setup");
    window->labelsize(LABEL_SIZE);

    interval_slider = new Fl_Value_Slider(10, 20, 310, 20, "Refresh interval (in seconds):");
    interval_slider->type(FL_HOR_NICE_SLIDER);
    interval_slider->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
    interval_slider->labelsize(LABEL_SIZE);
    interval_slider->textfont(FL_HELVETICA_BOLD);
    interval_slider->textsize(SLIDER_VALUE_SIZE);
    interval_slider->bounds(SHORTEST_INTERVAL_SECONDS, LONGEST_INTERVAL_SECONDS);
    interval_slider->precision(0);
    interval_slider->value(DEFAULT_INTERVAL_SECONDS);
    // Once, however often the window is built.
    Fl::remove_handler(slider_page_keys);
    Fl::add_handler(slider_page_keys);

    add_button(new Fl_Return_Button(10, 50, 70, 20, "Start"), start_cb)->take_focus();
    // Taking the focus in a window not yet shown makes the toolkit forget the
    // group being built; without this the later buttons would belong to none.
    Fl_Group::current(window);
    add_button(new Fl_Button(90, 50, 70, 20, "Help"), show_help_cb);
    add_button(new Fl_Button(170, 50, 70, 20, "Info"), show_info_cb);
    add_button(new Fl_Button(250, 50, 70, 20, "Quit"), quit_cb);

    window->end();
    return window;
}

void start_cb(Fl_Widget*, void*) {
    refresh_interval = interval_slider->value();
    monitor_window->show();
    setup_window->hide();
    start_refresh_cycle();
}
