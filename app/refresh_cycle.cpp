// The refresh tick: the one place that reads the monitor window's widgets,
// asks the graph and the log for their results, and puts them on screen.
#include "app/app.h"
#include "graph/load_history.h"
#include "graph/scale.h"
#include "platform/error_box.h"
#include "platform/memory_load.h"
#include "proclog/log_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Chart.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

// Loads are stored around the 50 % line, the chart's centre.
static const double LOAD_OFFSET = 50.0;
// The first expiry takes samples back to back until the graph has this many.
static const int BURST_LIMIT = 10;
static const Fl_Color ENTRY_COLOUR = FL_BLUE;

static void end_program() {
    quit_cb(nullptr, nullptr);
    std::exit(0);
}

// The chart is rebuilt from the newest `entries` samples, oldest first.
static void refill_chart(int entries) {
    load_chart->clear();
    for (int k = 1; k <= entries; ++k)
        load_chart->insert(k, load_history[HISTORY_SIZE - entries + k - 1], nullptr, ENTRY_COLOUR);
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

// A text that stays the same is on screen already, so nothing behind it is
// repainted: in the plastic look that repaint is the window's tiled
// background, most of a tick's cost. copy_label marks the label, and the
// window behind a label without a box, for a repaint whatever the text, so
// both get back the damage they had before it.
static void replace_label(Fl_Widget* label, const char* text) {
    if (std::strcmp(label->label(), text) == 0) {
        uchar label_damage = label->damage();
        uchar window_damage = monitor_window->damage();
        label->copy_label(text);
        label->clear_damage(label_damage);
        monitor_window->clear_damage(window_damage);
        return;
    }
    damage_behind_label(label);
    label->copy_label(text);
    damage_behind_label(label);
}

static double zoom_chart() {
    double half_range = zoom_half_range(history_min(), history_max());
    load_chart->bounds(-half_range, half_range);
    return half_range;
}

static void set_scale_labels(double half_range) {
    char text[SCALE_TEXT_SIZE];
    format_scale_label(top_scale_value(half_range), text);
    replace_label(top_scale_label, text);
    format_scale_label(bottom_scale_value(half_range), text);
    replace_label(bottom_scale_label, text);
}

static void set_caption() {
    char text[CAPTION_TEXT_SIZE];
    format_caption(caption_minutes(elapsed_seconds, refresh_interval), text);
    replace_label(caption_label, text);
}

// The run's log file, in the current folder; Start begins it afresh.
static log_file process_log{LOG_FILE_NAME};
// Kept from tick to tick, so that a steady table needs no new room.
static std::vector<process_record> tick_records;

// The name and the format are read at every tick; the logging switch makes
// them read-only while it is on. True when the tick showed the error box:
// not when another writer had its turn, which says nothing of the file, and
// whose lines come with the next tick.
static bool log_matching_processes() {
    if (!log_switch->value())
        return false;
    const log_format format = tab_switch->value() ? log_format::tab_separated : log_format::table;
    const log_write_result result = write_log(process_log, process_name_input->value(), format, tick_records);
    if (result == log_write_result::written || result == log_write_result::busy)
        return false;
    error_box(LOG_ERROR_TEXT, monitor_window);
    return true;
}

using tick_clock = std::chrono::steady_clock;
// When the pending expiry is due. On Windows the toolkit counts a re-armed
// delay from the end of the run, so the program keeps the period on a clock
// of its own and arms each expiry with what is left of it, on every system.
static tick_clock::time_point next_tick_due;

static tick_clock::duration seconds(double count) {
    return std::chrono::duration_cast<tick_clock::duration>(std::chrono::duration<double>(count));
}

static void arm_tick_due_at(tick_clock::time_point due, tick_clock::time_point now) {
    next_tick_due = due;
    Fl::add_timeout(std::chrono::duration<double>(due - now).count(), refresh_tick);
}

// One interval after this expiry was due, so the period does not drift by the
// run's own time. A run that ends after that moment is followed at once, and
// the period counts on from there. After an error box that stayed open past
// it, the period starts anew: catching up would open the next box at once,
// and with a short interval the user would never get to switch logging off
// in between.
static void arm_next_tick(bool error_box_shown) {
    const tick_clock::time_point now = tick_clock::now();
    const tick_clock::time_point due = next_tick_due + seconds(refresh_interval);
    if (due >= now)
        arm_tick_due_at(due, now);
    else if (error_box_shown)
        arm_tick_due_at(now + seconds(refresh_interval), now);
    else
        arm_tick_due_at(now, now);
}

void start_refresh_cycle() {
    process_log = log_file{LOG_FILE_NAME};
    const tick_clock::time_point now = tick_clock::now();
    arm_tick_due_at(now + seconds(FIRST_TICK_DELAY), now);
}

void refresh_tick(void*) {
    // The monitor window was closed while the help or info window stayed up.
    if (!monitor_window->shown())
        end_program();

    push_sample(memory_load_percent() - LOAD_OFFSET);
    int entries = history_count;
    refill_chart(entries);
    load_chart->redraw();
    raise_history_count();

    // The first expiry fills the graph with samples taken back to back; only
    // the innermost run zooms, labels, logs and re-arms the timer.
    if (history_count <= BURST_LIMIT) {
        refresh_tick(nullptr);
        reset_elapsed_time();
        return;
    }

    set_scale_labels(zoom_chart());
    set_caption();
    const bool error_box_shown = log_matching_processes();
    add_elapsed_time(refresh_interval);
    arm_next_tick(error_box_shown);
}
