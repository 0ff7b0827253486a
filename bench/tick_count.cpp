// Starts the program in-process as main does, presses Start, fills the chart
// with more ticks than it has entries, and then runs one more tick and its
// repaint through counted_tick, which callgrind counts with
// --toggle-collect=*counted_tick*. Logging stays off.
#include "app/app.h"

#include <FL/Fl.H>

// More than the chart's 200 entries, so the counted tick sees a full chart.
static const int FILLING_TICKS = 250;

// The tick re-arms its own timer; here the loop drives it instead, so that
// no tick runs behind the counted one's back.
static void tick_and_repaint() {
    refresh_tick(nullptr);
    Fl::remove_timeout(refresh_tick);
    Fl::flush();
}

[[gnu::noinline]] static void counted_tick() {
    tick_and_repaint();
}

int main(int, char** argv) {
    char* program_name_only[] = {argv[0], nullptr};
    start_up(1, program_name_only);
    start_cb(nullptr, nullptr);
    Fl::remove_timeout(refresh_tick);
    for (int tick = 0; tick < FILLING_TICKS; ++tick) {
        tick_and_repaint();
        Fl::check();
    }
    counted_tick();
    Fl::check();
    shut_down();
    return 0;
}
