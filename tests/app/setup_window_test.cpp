#include "app/app.h"
#include "platform/fake/fake_system.h"
#include "tests/app/find_widget.h"
#include "tests/app/started_program.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

namespace {

class SetupWindow : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        fake_set_loads({40});
    }
};

struct SetupWidgetCase {
    const char* label;
    const std::type_info& type;
    int x, y, w, h;
    Fl_Callback* callback;
};

TEST_F(SetupWindow, HasItsWidgetsInOrderWhereTheLayoutPutsThem) {
    const SetupWidgetCase widgets[] = {
        {"Refresh interval (in seconds):", typeid(Fl_Value_Slider), 10, 20, 310, 20, nullptr},
        {"Start", typeid(Fl_Return_Button), 10, 50, 70, 20, start_cb},
        {"Help", typeid(Fl_Button), 90, 50, 70, 20, show_help_cb},
        {"Info", typeid(Fl_Button), 170, 50, 70, 20, show_info_cb},
        {"Quit", typeid(Fl_Button), 250, 50, 70, 20, quit_cb},
    };
    EXPECT_EQ(setup_window->w(), 330);
    EXPECT_EQ(setup_window->h(), 80);
    EXPECT_EQ(setup_window->labelsize(), 12);
    EXPECT_EQ(setup_window->resizable(), nullptr);
    ASSERT_EQ(setup_window->children(), 5);
    for (int i = 0; i < 5; ++i) {
        const SetupWidgetCase& expected = widgets[i];
        Fl_Widget* widget = setup_window->child(i);
        SCOPED_TRACE(expected.label);
        EXPECT_STREQ(widget->label(), expected.label);
        EXPECT_EQ(typeid(*widget), expected.type);
        EXPECT_EQ(widget->x(), expected.x);
        EXPECT_EQ(widget->y(), expected.y);
        EXPECT_EQ(widget->w(), expected.w);
        EXPECT_EQ(widget->h(), expected.h);
        EXPECT_EQ(widget->labelsize(), 12);
        if (expected.callback) {
            EXPECT_EQ(widget->callback(), expected.callback);
        }
    }
    EXPECT_EQ(Fl::focus(), find_widget(setup_window, "Start"));
}

Fl_Value_Slider* interval_slider() {
    return static_cast<Fl_Value_Slider*>(find_widget(setup_window, "Refresh interval (in seconds):"));
}

TEST_F(SetupWindow, SliderOffersWholeSecondsFromOneToSixtyStartingAtTwenty) {
    Fl_Value_Slider* slider = interval_slider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->type(), FL_HOR_NICE_SLIDER);
    EXPECT_EQ(slider->align(), FL_ALIGN_TOP | FL_ALIGN_LEFT);
    EXPECT_EQ(slider->textfont(), FL_HELVETICA_BOLD);
    EXPECT_EQ(slider->textsize(), 14);
    EXPECT_EQ(slider->minimum(), 1.0);
    EXPECT_EQ(slider->maximum(), 60.0);
    EXPECT_EQ(slider->step(), 1.0);
    EXPECT_EQ(slider->value(), 20.0);
    EXPECT_EQ(slider->clamp(75.0), 60.0);
    EXPECT_EQ(slider->round(7.4), 7.0);
    EXPECT_EQ(refresh_interval, 20.0);
}

class StartAtInterval : public SetupWindow, public ::testing::WithParamInterface<double> {};

TEST_P(StartAtInterval, TakesTheIntervalShowsTheMonitorAndArmsOneFirstTick) {
    interval_slider()->value(GetParam());
    find_widget(setup_window, "Start")->do_callback();

    EXPECT_EQ(refresh_interval, GetParam());
    EXPECT_TRUE(monitor_window->shown());
    EXPECT_FALSE(setup_window->shown());
    EXPECT_TRUE(Fl::has_timeout(refresh_tick));
    EXPECT_EQ(fake_load_queries(), 0);

    // The first expiry's burst takes ten samples. The toolkit runs every
    // timeout that is due in the same wait, so a second one armed with it
    // would show here as an eleventh sample. The expiry re-arms itself so
    // far ahead that, however late it runs on a busy machine, its next run is
    // not due in that wait too.
    refresh_interval = 60.0;
    for (int waits = 0; waits < 200 && fake_load_queries() == 0; ++waits)
        Fl::wait(0.05);
    EXPECT_EQ(fake_load_queries(), 10);
}

INSTANTIATE_TEST_SUITE_P(Slider, StartAtInterval, ::testing::Values(1.0, 20.0, 60.0));

class EnterKey : public SetupWindow, public ::testing::WithParamInterface<int> {};

TEST_P(EnterKey, ActsAsStart) {
    static char carriage_return[] = "\r";
    Fl::e_keysym = GetParam();
    Fl::e_text = carriage_return;
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, setup_window);

    EXPECT_TRUE(monitor_window->shown());
    EXPECT_FALSE(setup_window->shown());
    EXPECT_TRUE(Fl::has_timeout(refresh_tick));
}

INSTANTIATE_TEST_SUITE_P(MainAndKeypad, EnterKey, ::testing::Values(FL_Enter, FL_KP_Enter));

struct SliderKeyCase {
    const char* name;
    double from;
    int key;
    double to;
};

void PrintTo(const SliderKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class SliderKey : public SetupWindow, public ::testing::WithParamInterface<SliderKeyCase> {};

// As on other desktops' sliders: the ends, and ten seconds a page.
TEST_P(SliderKey, MovesTheSliderWithinItsRange) {
    const SliderKeyCase& c = GetParam();
    Fl_Value_Slider* slider = interval_slider();
    slider->value(c.from);
    ASSERT_TRUE(slider->take_focus());
    static char no_text[] = "";
    Fl::e_keysym = c.key;
    Fl::e_text = no_text;
    Fl::e_length = 0;
    EXPECT_TRUE(Fl::handle(FL_KEYBOARD, setup_window));
    EXPECT_EQ(slider->value(), c.to);
    EXPECT_TRUE(setup_window->shown());
    EXPECT_FALSE(Fl::has_timeout(refresh_tick));
}

const SliderKeyCase SLIDER_KEY_CASES[] = {
    {"HomeGoesToOneSecond", 20, FL_Home, 1},    {"EndGoesToSixtySeconds", 20, FL_End, 60},
    {"PageUpAddsTen", 20, FL_Page_Up, 30},      {"PageDownTakesTen", 20, FL_Page_Down, 10},
    {"PageUpStopsAtSixty", 55, FL_Page_Up, 60}, {"PageDownStopsAtOne", 5, FL_Page_Down, 1},
    {"ArrowsStillStepByOne", 20, FL_Right, 21},
};

INSTANTIATE_TEST_SUITE_P(Keys, SliderKey, ::testing::ValuesIn(SLIDER_KEY_CASES),
                         [](const ::testing::TestParamInfo<SliderKeyCase>& info) { return info.param.name; });

// The keys are the slider's alone: with the focus on Start they move nothing.
TEST_F(SetupWindow, PageKeysLeaveTheSliderAloneWhenItHasNoFocus) {
    static char no_text[] = "";
    Fl::e_text = no_text;
    Fl::e_length = 0;
    for (int key : {FL_Home, FL_End, FL_Page_Up, FL_Page_Down}) {
        Fl::e_keysym = key;
        Fl::handle(FL_KEYBOARD, setup_window);
    }
    EXPECT_EQ(interval_slider()->value(), 20.0);
}

TEST_F(SetupWindow, HelpAndInfoShowTheirWindows) {
    find_widget(setup_window, "Help")->do_callback();
    find_widget(setup_window, "Info")->do_callback();
    EXPECT_TRUE(help_window->shown());
    EXPECT_TRUE(info_window->shown());
}

TEST_F(SetupWindow, QuitInTheMonitorWindowHidesEveryWindowAndTheLoopReturnsZero) {
    find_widget(setup_window, "Start")->do_callback();
    // The graph is up and the next tick an interval away, so the press is
    // handled in a pass of the loop of its own, as a person's would be: a
    // tick due in the same pass would find the window closed and end the
    // process there and then.
    while (fake_load_queries() == 0)
        Fl::wait(0.05);
    show_help_cb(nullptr, nullptr);
    show_info_cb(nullptr, nullptr);
    ASSERT_EQ(shown_window_count(), 3);

    Fl_Widget* quit = find_widget(monitor_window, "Quit");
    ASSERT_NE(quit, nullptr);
    Fl::add_timeout(
        0.05, [](void* button) { static_cast<Fl_Widget*>(button)->do_callback(); }, quit);
    EXPECT_EQ(Fl::run(), 0);
    EXPECT_EQ(shown_window_count(), 0);
}

}  // namespace
