// The scale labels name the chart's vertical bounds, so a sample at a bound
// must be drawn level with that bound's label, and 0 level with "50 %".
// A reader takes the load from where the line stands against the labels.

// Before FLTK's X11 headers, whose macros clash with gtest's names.
#include <gtest/gtest.h>

#include "app/app.h"
#include "tests/app/started_program.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Chart.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <ostream>
#include <string>
#include <vector>

namespace {

// How far a line may stand from its label's text before a reader takes it
// for another load.
const int TOLERANCE_PX = 3;

// The chart's bounds in the drawing below, and how many entries each of its
// three flat runs has.
const double HALF_RANGE = 21.0;
const int RUN_LENGTH = 20;

struct Image {
    std::vector<unsigned char> pixels;
    const unsigned char* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * MONITOR_WINDOW_W + x) * 3]; }
};

// The window as the toolkit draws it, off-screen, so that other tests'
// windows on the same display cannot cover it.
Image draw_monitor_window() {
    Fl_Image_Surface surface(MONITOR_WINDOW_W, MONITOR_WINDOW_H);
    surface.set_current();
    monitor_window->damage(FL_DAMAGE_ALL);
    static_cast<Fl_Widget*>(monitor_window)->draw();
    Image image{std::vector<unsigned char>(static_cast<size_t>(MONITOR_WINDOW_W) * MONITOR_WINDOW_H * 3)};
    fl_read_image(image.pixels.data(), 0, 0, MONITOR_WINDOW_W, MONITOR_WINDOW_H);
    // set_current pushed a clip of the surface's own, which image() would
    // pop; left on the stack, a clip region drawn with leaks.
    fl_pop_clip();
    Fl_Display_Device::display_device()->set_current();
    monitor_window->clear_damage();
    return image;
}

bool is_entry_blue(const unsigned char* p) {
    return p[0] < 64 && p[1] < 64 && p[2] > 192;
}
// Label text, and the chart's zero line, are drawn black on a light ground.
bool is_black(const unsigned char* p) {
    return p[0] + p[1] + p[2] < 3 * 128;
}

// The middle of the rows inside the chart's box that this column has in the
// given colour.
double middle_row(const Image& image, int x, bool (*has_colour)(const unsigned char*)) {
    int first = -1;
    int last = -1;
    for (int y = load_chart->y(); y < load_chart->y() + load_chart->h(); ++y)
        if (has_colour(image.at(x, y))) {
            if (first < 0)
                first = y;
            last = y;
        }
    EXPECT_GE(first, 0) << "nothing of that colour in column " << x;
    return (first + last) / 2.0;
}

// Where a flat run of entries is drawn in this column. The chart draws its
// black zero line over entries at 0, so those show only as that line.
double line_row(const Image& image, int x, double value) {
    if (value != 0.0)
        return middle_row(image, x, is_entry_blue);
    for (int y = load_chart->y(); y < load_chart->y() + load_chart->h(); ++y)
        EXPECT_FALSE(is_entry_blue(image.at(x, y))) << "an entry at 0 drawn off the zero line, at row " << y;
    return middle_row(image, x, is_black);
}

// The middle of the rows that a label's text is inked on, looked for a few
// rows beyond its box, since 10-point text is taller than the 10-pixel box.
double text_centre_row(const Image& image, const Fl_Widget* label) {
    const int OVERHANG = 4;
    int first = -1;
    int last = -1;
    for (int y = label->y() - OVERHANG; y < label->y() + label->h() + OVERHANG; ++y)
        for (int x = label->x(); x < load_chart->x(); ++x)
            if (is_black(image.at(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    EXPECT_GE(first, 0) << "no text drawn for " << label->label();
    return (first + last) / 2.0;
}

// The middle column of the run of entries that starts at this 0-based index.
int run_column(int first_entry) {
    int entries = load_chart->size();
    double entry_width = (load_chart->w() - 4) / static_cast<double>(entries);
    return load_chart->x() + 2 + static_cast<int>((first_entry + RUN_LENGTH / 2.0) * entry_width);
}

Fl_Widget* middle_scale_label() {
    for (int i = 0; i < monitor_window->children(); ++i)
        if (std::string(monitor_window->child(i)->label() ? monitor_window->child(i)->label() : "") == "50 %")
            return monitor_window->child(i);
    return nullptr;
}

struct ScaleLookCase {
    const char* name;
    bool plain_look;
};

void PrintTo(const ScaleLookCase& look, std::ostream* out) {
    *out << look.name;
}

class ChartScale : public ProgramTest, public ::testing::WithParamInterface<ScaleLookCase> {};

TEST_P(ChartScale, SamplesAtTheBoundsAndAtZeroStandLevelWithTheirLabels) {
    start_program(GetParam().plain_look);
    monitor_window->show();
    while (!monitor_window->visible())
        Fl::wait(0.05);

    // Upper bound, then 0, then lower bound: three flat runs.
    load_chart->clear();
    load_chart->bounds(-HALF_RANGE, HALF_RANGE);
    const double run_values[] = {HALF_RANGE, 0.0, -HALF_RANGE};
    for (double value : run_values)
        for (int i = 0; i < RUN_LENGTH; ++i)
            load_chart->add(value, nullptr, FL_BLUE);
    Image image = draw_monitor_window();

    Fl_Widget* middle = middle_scale_label();
    ASSERT_NE(middle, nullptr);
    const Fl_Widget* labels[] = {top_scale_label, middle, bottom_scale_label};
    for (int run = 0; run < 3; ++run) {
        double line = line_row(image, run_column(run * RUN_LENGTH), run_values[run]);
        double text = text_centre_row(image, labels[run]);
        EXPECT_NEAR(line, text, TOLERANCE_PX) << "a sample of " << run_values[run] << " is drawn at row " << line
                                              << ", its label \"" << labels[run]->label() << "\" at row " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ChartScale,
                         ::testing::Values(ScaleLookCase{"plastic", false}, ScaleLookCase{"plain", true}),
                         [](const ::testing::TestParamInfo<ScaleLookCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
