#include "graph/refresh_cycle.h"

#include "app/app.h"
#include "graph/load_history.h"
#include "platform/system_services.h"
#include "proclog/log_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Chart.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const char ONE_MINUTE_CAPTION[] = "System phiysical memory load (last minute):";
static const char MINUTES_CAPTION_FORMAT[] = "System phiysical memory load (last %d minutes):";
static const char SCALE_LABEL_FORMAT[] = "%d %%";

// Loads are stored around the 50 % line, the chart's centre.
static const double LOAD_OFFSET = 50.0;
// The first expiry takes samples back to back until the graph has this many.
static const int BURST_LIMIT = 10;
static const double DEFAULT_HALF_RANGE = 50.0;
// A spread this small is not worth zooming into.
static const double SPREAD_THRESHOLD = 2.0;
static const double MARGIN_FACTOR = 1.05;
// 50 % plus or minus the half-range, rounded half up to a whole percent.
static const double LABEL_OFFSET = 50.5;
static const double SECONDS_PER_MINUTE = 60.0;
static const double SAMPLES_PER_GRAPH = 200.0;
static const Fl_Color ENTRY_COLOUR = FL_BLUE;
// "-2 %" up to "103 %", and the caption with a three-digit number.
static const int SCALE_TEXT_SIZE = 8;
static const int CAPTION_TEXT_SIZE = 64;

static void end_program() {
    while (Fl_Window* shown = Fl::first_window()) shown->hide();
    std::exit(0);
}

// The chart is rebuilt from the newest `entries` samples, oldest first.
static void refill_chart(int entries) {
    load_chart->clear();
    for (int k = 1; k <= entries; ++k)
        load_chart->insert(k, load_history[HISTORY_SIZE - entries + k - 1], nullptr, ENTRY_COLOUR);
}

static double zoom_chart() {
    double lowest = history_min();
    double highest = history_max();
    double half_range = DEFAULT_HALF_RANGE;
    if (highest - lowest > SPREAD_THRESHOLD)
        half_range = MARGIN_FACTOR * std::max(std::fabs(lowest), std::fabs(highest));
    load_chart->bounds(-half_range, half_range);
    return half_range;
}

// FLTK keeps a left- or right-aligned label this far from the box's sides.
static const int LABEL_INSET = 3;

// The labels have no box of their own, so nothing paints the background
// behind them; and a text may overhang its box (the caption's 12-point text
// is taller than its 10-pixel box, "100 %" with its inset is wider than its
// 30 pixels). The window repaints the whole area that the text can cover, on
// either side of the box.
static void damage_behind_label(Fl_Widget* label) {
    int text_w = 0;
    int text_h = 0;
    label->measure_label(text_w, text_h);
    int overhang_x = std::max(0, text_w + 2 * LABEL_INSET - label->w()) + 1;
    int overhang_y = std::max(0, text_h - label->h()) / 2 + 1;
    label->window()->damage(FL_DAMAGE_ALL, label->x() - overhang_x, label->y() - overhang_y,
                            label->w() + 2 * overhang_x, label->h() + 2 * overhang_y);
}

static void replace_label(Fl_Widget* label, const char* text) {
    damage_behind_label(label);
    label->copy_label(text);
    damage_behind_label(label);
}

static void set_scale_labels(double half_range) {
    char text[SCALE_TEXT_SIZE];
    snprintf(text, sizeof text, SCALE_LABEL_FORMAT, static_cast<int>(std::floor(half_range + LABEL_OFFSET)));
    replace_label(top_scale_label, text);
    snprintf(text, sizeof text, SCALE_LABEL_FORMAT, static_cast<int>(std::floor(LABEL_OFFSET - half_range)));
    replace_label(bottom_scale_label, text);
}

static void set_caption() {
    int minutes = static_cast<int>(std::floor(elapsed_seconds / SECONDS_PER_MINUTE));
    int span = static_cast<int>(std::floor(SAMPLES_PER_GRAPH * refresh_interval / SECONDS_PER_MINUTE));
    if (minutes <= 1) {
        replace_label(caption_label, ONE_MINUTE_CAPTION);
        return;
    }
    char text[CAPTION_TEXT_SIZE];
    snprintf(text, sizeof text, MINUTES_CAPTION_FORMAT, std::min(minutes, span));
    replace_label(caption_label, text);
}

// Measured from when this expiry was due, so the period does not drift. A run
// that outlasted the interval, because an error box stayed open, starts the
// period anew: catching up would open the next box at once, and with a short
// interval the user would never get to switch logging off in between.
static void arm_next_tick(std::chrono::steady_clock::time_point run_started) {
    std::chrono::duration<double> run_time = std::chrono::steady_clock::now() - run_started;
    if (run_time.count() < refresh_interval)
        Fl::repeat_timeout(refresh_interval, refresh_tick);
    else
        Fl::add_timeout(refresh_interval, refresh_tick);
}

void refresh_tick(void*) {
    // The monitor window was closed while the help or info window stayed up.
    if (!monitor_window->shown()) end_program();
    std::chrono::steady_clock::time_point run_started = std::chrono::steady_clock::now();

    push_sample(memory_load_percent() - LOAD_OFFSET);
    int entries = history_count;
    refill_chart(entries);
    load_chart->redraw();
    if (history_count < HISTORY_SIZE) ++history_count;

    // The first expiry fills the graph with samples taken back to back; only
    // the innermost run zooms, labels, logs and re-arms the timer.
    if (history_count <= BURST_LIMIT) {
        refresh_tick(nullptr);
        elapsed_seconds = 0.0;
        return;
    }

    set_scale_labels(zoom_chart());
    set_caption();
    write_log();
    elapsed_seconds += refresh_interval;
    arm_next_tick(run_started);
}
