// The scale labels and the caption have no box of their own, and their text
// overhangs the box. When the refresh cycle changes a text, what the window
// shows must be what a full repaint would show: no piece of the old text
// left, no piece of the new one cut off.

// The toolkit's per-window record, with the region its next repaint covers.
#define FL_INTERNALS

#include "app/app.h"
#include "platform/fake/fake_system.h"
#include "tests/app/program_test.h"

// Before FLTK's X11 headers, whose macros clash with gtest's names.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Chart.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <string>
#include <vector>

namespace {

// Other tests' windows come and go on the same display, so the window's
// repaints go to an image of it kept here instead: each one is clipped to
// the window's damaged region, exactly as the toolkit's own flush does it.
void repaint_into(Fl_Image_Surface& image) {
    Fl_X* native = Fl_X::i(monitor_window);
    image.set_current();
    fl_clip_region(native->region);
    native->region = nullptr;
    static_cast<Fl_Widget*>(monitor_window)->draw();
    fl_pop_clip();
    Fl_Display_Device::display_device()->set_current();
    monitor_window->clear_damage();
}

std::vector<unsigned char> pixels_of(Fl_Image_Surface& image) {
    std::vector<unsigned char> pixels(static_cast<size_t>(MONITOR_WINDOW_W) * MONITOR_WINDOW_H * 3);
    image.set_current();
    fl_read_image(pixels.data(), 0, 0, MONITOR_WINDOW_W, MONITOR_WINDOW_H);
    fl_pop_clip();
    Fl_Display_Device::display_device()->set_current();
    return pixels;
}

void repaint_all_into(Fl_Image_Surface& image) {
    monitor_window->damage(FL_DAMAGE_ALL, 0, 0, MONITOR_WINDOW_W, MONITOR_WINDOW_H);
    repaint_into(image);
}

void expect_same_as_full_repaint(Fl_Image_Surface& shown) {
    Fl_Image_Surface fresh(MONITOR_WINDOW_W, MONITOR_WINDOW_H);
    repaint_all_into(fresh);
    EXPECT_TRUE(pixels_of(shown) == pixels_of(fresh));
}

// With the window shown and fully drawn, and the program's loads from here on.
void show_monitor_window(const std::vector<DWORD>& loads, Fl_Image_Surface& shown) {
    fake_set_loads(loads);
    monitor_window = make_monitor_window();
    monitor_window->show();
    while (!monitor_window->visible() || monitor_window->damage())
        Fl::wait(0.05);
    repaint_all_into(shown);
}

using LabelRepaint = ProgramTest;

TEST_F(LabelRepaint, ChangedTextsLeaveNoTraceOfTheOldOnes) {
    // 0 % zooms out to "103 %" / "-2 %"; once it has left the graph, a
    // steady 53 % zooms in to "53 %" / "47 %".
    std::vector<DWORD> loads(10, 0);
    loads.push_back(53);
    // A minute a tick, so the caption's number grows from 2 to 200.
    refresh_interval = 60.0;
    Fl_Image_Surface shown(MONITOR_WINDOW_W, MONITOR_WINDOW_H);
    show_monitor_window(loads, shown);

    refresh_tick(nullptr);
    repaint_into(shown);
    expect_same_as_full_repaint(shown);
    for (int tick = 0; tick < 200; ++tick) {
        refresh_tick(nullptr);
        repaint_into(shown);
    }
    expect_same_as_full_repaint(shown);
}

// Behind a label whose text stays the same there is nothing to repaint; in
// the plastic look the window's background would be the costliest part of
// the tick. Only the chart, redrawn at every tick, is.
TEST_F(LabelRepaint, UnchangedTextsRepaintOnlyTheChart) {
    Fl::scheme("plastic");
    // The scale labels settle with the first tick, and the caption keeps its
    // one-minute text for two minutes.
    std::vector<DWORD> loads = {40, 60};
    refresh_interval = 1.0;
    Fl_Image_Surface shown(MONITOR_WINDOW_W, MONITOR_WINDOW_H);
    show_monitor_window(loads, shown);
    refresh_tick(nullptr);
    repaint_into(shown);
    expect_same_as_full_repaint(shown);
    const std::string top_text = top_scale_label->label();

    refresh_tick(nullptr);
    EXPECT_EQ(top_scale_label->label(), top_text);
    EXPECT_EQ(monitor_window->damage(), FL_DAMAGE_CHILD);
    EXPECT_TRUE(load_chart->damage() & FL_DAMAGE_ALL);
    repaint_into(shown);
    expect_same_as_full_repaint(shown);
}

}  // namespace
