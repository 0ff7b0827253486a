#include "app/app.h"
#include "graph/load_history.h"
#include "graph/scale.h"

#include "kelda_version.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Chart.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

Fl_Window* monitor_window;
Fl_Chart* load_chart;
Fl_Box* caption_label;
Fl_Box* top_scale_label;
Fl_Box* bottom_scale_label;
Fl_Check_Button* log_switch;
Fl_Check_Button* tab_switch;
Fl_Input* process_name_input;

static const int SCALE_LABEL_SIZE = 10;
static const int INPUT_TEXT_SIZE = 12;
// The chart starts unzoomed: its full height spans 0 to 100 % load.
static const double CHART_LOWER_BOUND = -50.0;
static const double CHART_UPPER_BOUND = 50.0;
// The chart keeps one line of its text size free above and below the range it
// plots, room for entry labels that this chart never has. The scale labels
// stand at the chart's edges and name its bounds, so the range must reach
// them: this size leaves about 3 pixels, which puts the bounds level with the
// labels' text. Not 0: a Windows font of height 0 has the system's default
// size, and the margin would come back.
static const int CHART_TEXT_SIZE = 2;
static const Fl_Align SCALE_LABEL_ALIGN = FL_ALIGN_RIGHT | FL_ALIGN_INSIDE;

static Fl_Box* add_scale_label(int y, const char* text) {
    Fl_Box* label = new Fl_Box(5, y, 30, 10, text);
    label->labelsize(SCALE_LABEL_SIZE);
    label->align(SCALE_LABEL_ALIGN);
    return label;
}

static void add_button(int y, const char* text, Fl_Callback* callback) {
    Fl_Button* button = new Fl_Button(420, y, 70, 20, text);
    button->labelsize(LABEL_SIZE);
    button->callback(callback);
}

// The toolkit turns an Escape that no widget takes into a close of its
// window, which here would end the monitoring run of a user who only meant to
// stop typing a name. Only the close button and Quit close this window; the
// toolkit's own window callback does the closing.
static void monitor_window_cb(Fl_Widget* window, void* data) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    Fl_Window::default_callback(static_cast<Fl_Window*>(window), data);
}

Fl_Window* make_monitor_window() {
    Fl_Window* window = new Fl_Window(MONITOR_WINDOW_W, MONITOR_WINDOW_H, "KELDA - " KELDA_SHOWN_VERSION);
    window->labelsize(LABEL_SIZE);
    window->callback(monitor_window_cb);

    load_chart = new Fl_Chart(35, 35, 460, 200);
    load_chart->box(FL_EMBOSSED_BOX);
    load_chart->color(FL_LIGHT2);
    load_chart->type(FL_LINE_CHART);
    load_chart->bounds(CHART_LOWER_BOUND, CHART_UPPER_BOUND);
    load_chart->labelsize(LABEL_SIZE);
    load_chart->textsize(CHART_TEXT_SIZE);

    // The caption owns a copy of its text, as it will of every later one.
    caption_label = new Fl_Box(5, 10, 300, 10);
    caption_label->copy_label(ONE_MINUTE_CAPTION);
    caption_label->labelsize(LABEL_SIZE);
    caption_label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    top_scale_label = add_scale_label(35, "100 %");
    add_scale_label(132, "50 %");
    bottom_scale_label = add_scale_label(225, "0 %");

    add_button(250, "Help", show_help_cb);
    add_button(280, "Info", show_info_cb);
    add_button(310, "Quit", quit_cb);

    Fl_Group* logging_group = new Fl_Group(10, 250, 400, 80);
    logging_group->box(FL_ENGRAVED_FRAME);
    logging_group->labelsize(LABEL_SIZE);

    log_switch = new Fl_Check_Button(20, 255, 220, 20, " one process memory log to file");
    log_switch->labelsize(LABEL_SIZE);
    log_switch->callback(log_switch_cb);

    tab_switch = new Fl_Check_Button(260, 255, 140, 20, " tab separated file");
    tab_switch->labelsize(LABEL_SIZE);

    process_name_input = new Fl_Input(20, 300, 375, 18, "process name: ");
    process_name_input->box(FL_THIN_DOWN_BOX);
    process_name_input->labelsize(LABEL_SIZE);
    process_name_input->textsize(INPUT_TEXT_SIZE);
    process_name_input->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);

    logging_group->end();

    // Start-up clears the history here, before Start can arm the first tick.
    clear_history();
    window->end();
    return window;
}

// The name and format are fixed while logging is on; the log writer reads
// them, and the switch itself, at every tick.
void log_switch_cb(Fl_Widget*, void*) {
    if (log_switch->value()) {
        process_name_input->deactivate();
        tab_switch->deactivate();
    } else {
        process_name_input->activate();
        tab_switch->activate();
    }
}
