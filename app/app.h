// The application shell: the windows, their widgets and the user's actions.
// Every handle is set once during start-up and then only read.
#pragma once

class Fl_Widget;
class Fl_Window;
class Fl_Double_Window;
class Fl_Chart;
class Fl_Box;
class Fl_Check_Button;
class Fl_Input;
class Fl_Help_View;

extern Fl_Double_Window* info_window;
extern Fl_Double_Window* help_window;
extern Fl_Help_View* help_view;
extern Fl_Window* setup_window;
extern Fl_Window* monitor_window;
extern Fl_Chart* load_chart;
extern Fl_Box* caption_label;
extern Fl_Box* top_scale_label;
extern Fl_Box* bottom_scale_label;
extern Fl_Check_Button* log_switch;
extern Fl_Check_Button* tab_switch;
extern Fl_Input* process_name_input;

// Seconds between refresh ticks; Start copies the slider's value into it.
extern double refresh_interval;
constexpr double FIRST_TICK_DELAY = 0.2;

// The monitor window's size: the graph and its labels are laid out in it.
constexpr int MONITOR_WINDOW_W = 500;
constexpr int MONITOR_WINDOW_H = 340;
// The label size of every window and widget but the graph's scale labels.
constexpr int LABEL_SIZE = 12;

constexpr int HELP_TEXT_SIZE = 8192;

// Start-up up to the event loop: the look, the four windows, the setup window
// shown. Kept apart from the loop so that tests can run it in-process.
void start_up(int argc, char** argv);
// Destroys the setup and monitor windows once the event loop has returned.
void shut_down();
// The whole run; main returns its result.
int run_program(int argc, char** argv);

Fl_Window* make_setup_window();
Fl_Window* make_monitor_window();
Fl_Double_Window* make_help_window();
Fl_Double_Window* make_info_window();
void build_help_document(char* out);

void quit_cb(Fl_Widget*, void*);
void start_cb(Fl_Widget*, void*);
void show_help_cb(Fl_Widget*, void*);
void show_info_cb(Fl_Widget*, void*);
void log_switch_cb(Fl_Widget*, void*);

// Begins the run's log and arms the first refresh tick, FIRST_TICK_DELAY
// from now.
void start_refresh_cycle();
// The timeout handler behind the graph: samples, redraws, rescales,
// relabels, logs and re-arms itself every refresh_interval seconds.
void refresh_tick(void*);
