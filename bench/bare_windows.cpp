// The memory baseline: the toolkit alone in the program's look, with two
// empty windows the sizes of the setup and monitor windows, shown and hidden
// in the program's order (the first, then the second in its place).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

static const char SCHEME[] = "plastic";
static const double SWAP_DELAY = 0.2;

static Fl_Window* first_window;
static Fl_Window* second_window;

static void swap_windows(void*) {
    second_window->show();
    first_window->hide();
}

int main(int, char** argv) {
    Fl::scheme(SCHEME);
    first_window = new Fl_Window(330, 80, "bare - first");
    first_window->end();
    second_window = new Fl_Window(500, 340, "bare - second");
    second_window->end();
    char* program_name_only[] = {argv[0], nullptr};
    first_window->show(1, program_name_only);
    Fl::add_timeout(SWAP_DELAY, swap_windows);
    return Fl::run();
}
