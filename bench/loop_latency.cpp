// How long the window program's event loop goes unserved while it logs:
//   kelda_loop_latency NAME SECONDS
// starts the program in-process as main does, with a 1 s interval and
// logging of NAME on to kelda.log in the current folder, and lets the event
// loop run for SECONDS. From the end of the first expiry, when the windows
// are up, a probe timeout every 10 ms notes how late it comes, and the
// latest is printed at the end: the longest the loop went without serving
// its events, less the probe's period. bench/held_log runs it while a reader
// holds the log.
#include "app/app.h"
#include "graph/load_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using probe_clock = std::chrono::steady_clock;

static const double PROBE_PERIOD_SECONDS = 0.01;
static const double LOGGED_INTERVAL_SECONDS = 1.0;

static probe_clock::time_point last_probe;
static double latest_probe_seconds = 0.0;
static long probes = 0;

static void probe(void*) {
    const probe_clock::time_point now = probe_clock::now();
    const double late = std::chrono::duration<double>(now - last_probe).count() - PROBE_PERIOD_SECONDS;
    if (late > latest_probe_seconds)
        latest_probe_seconds = late;
    ++probes;
    last_probe = now;
    Fl::repeat_timeout(PROBE_PERIOD_SECONDS, probe);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: kelda_loop_latency NAME SECONDS\n", stderr);
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    char* program_name_only[] = {argv[0], nullptr};
    start_up(1, program_name_only);
    start_cb(nullptr, nullptr);
    refresh_interval = LOGGED_INTERVAL_SECONDS;
    process_name_input->value(argv[1]);
    log_switch->value(1);
    const probe_clock::time_point start = probe_clock::now();
    // The first expiry raises the history count from 1.
    while (history_count == 1)
        Fl::wait(PROBE_PERIOD_SECONDS);
    last_probe = probe_clock::now();
    const probe_clock::time_point probed_from = last_probe;
    Fl::add_timeout(PROBE_PERIOD_SECONDS, probe);
    const probe_clock::time_point end =
        start + std::chrono::duration_cast<probe_clock::duration>(std::chrono::duration<double>(seconds));
    while (probe_clock::now() < end)
        Fl::wait(PROBE_PERIOD_SECONDS);
    std::printf("%ld probes in %.1f s; the latest came %.1f ms late\n", probes,
                std::chrono::duration<double>(end - probed_from).count(), latest_probe_seconds * 1000.0);
    shut_down();
    return 0;
}
