#include "app/app.h"
#include "graph/load_history.h"
#include "platform/stop_requests.h"
#include "platform/win32_api.h"
#include "platform/window_icon.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Window.H>

static const char DEFAULT_SCHEME[] = "plastic";
static const int HELP_TEXT_POINT_SIZE = 14;
// The toolkit's own colours: grey widgets, white fields, black text.
static const uchar WIDGET_GREY = 0xc0;
static const uchar FIELD_WHITE = 0xff;
static const uchar TEXT_BLACK = 0x00;

static HICON load_program_icon() {
    return LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(APP_ICON_ID));
}

// Quit, and a request to stop from outside (Ctrl+C in the terminal, the
// system or the session ending): the event loop ends once no window is
// shown, and main returns 0.
static void close_every_window() {
    while (Fl_Window* shown = Fl::first_window())
        shown->hide();
}

void start_up(int argc, char** argv) {
    watch_stop_requests(close_every_window);
    // Any argument at all asks for the toolkit's plain look, for screens with
    // few colours; its text is never examined.
    if (argc == 1)
        Fl::scheme(DEFAULT_SCHEME);
    // Both looks are drawn in the toolkit's own colours on every system. At
    // the first show the toolkit would take Windows' colours, and on its light
    // button face the plastic look's check boxes, field edges and scroll thumb
    // all but vanish; colours set beforehand are kept.
    Fl::background(WIDGET_GREY, WIDGET_GREY, WIDGET_GREY);
    Fl::background2(FIELD_WHITE, FIELD_WHITE, FIELD_WHITE);
    Fl::foreground(TEXT_BLACK, TEXT_BLACK, TEXT_BLACK);

    info_window = make_info_window();
    help_window = make_help_window();
    help_view->textsize(HELP_TEXT_POINT_SIZE);
    help_view->textfont(FL_HELVETICA);

    Fl_Window* setup = make_setup_window();
    set_window_icon(setup, load_program_icon());
    setup_window = setup;
    // Only the program name reaches the toolkit, so none of its own
    // command-line options (-geometry, -scheme, ...) is interpreted.
    char* program_name_only[] = {argv[0], nullptr};
    setup_window->show(1, program_name_only);

    Fl_Window* monitor = make_monitor_window();
    set_window_icon(monitor, load_program_icon());
    monitor_window = monitor;
}

void shut_down() {
    // Reverse order of creation; each window deletes its own widgets.
    delete monitor_window;
    monitor_window = nullptr;
    delete setup_window;
    setup_window = nullptr;
}

int run_program(int argc, char** argv) {
    start_up(argc, argv);
    int status = Fl::run();
    shut_down();
    return status;
}

void quit_cb(Fl_Widget*, void*) {
    close_every_window();
}
