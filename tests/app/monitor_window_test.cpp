/*
 * Tests that the monitor window, as make_monitor_window builds it, has the expected widget tree
 * and layout, window settings, empty chart, caption and logging controls, and that it behaves as
 * expected when the logging switch is toggled, Escape is pressed or a close request arrives.
 * ProgramTest resets the process-wide program state before each test and destroys the program's
 * windows after it. The MonitorWindow fixture builds the window on top of that reset.
 * widgets_in_order flattens the widget tree into one list, so a table of expected widgets can be
 * matched to it entry by entry.
 */
#include "app/app.h"
#include "graph/load_history.h"
#include "graph/scale.h"
#include "platform/fake/fake_system.h"
#include "proclog/log_file.h"
#include "tests/app/program_test.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Chart.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

class MonitorWindow : public ProgramTest {
protected:
    // The base SetUp must run first, so the window is built from freshly reset history and
    // interval rather than from what an earlier test left behind.
    void SetUp() override {
        ProgramTest::SetUp();
        monitor_window = make_monitor_window();
    }
};

// Every widget in the order of creation, the logging group's children
// right after the group; nullptr stands for no label or no callback.
std::vector<Fl_Widget*> widgets_in_order(Fl_Group* group) {
    // This is a depth-first pre-order walk: a group is pushed before its children. For the
    // window's nine direct children, the group lands at index 8 and its three children at 9 to 11,
    // twelve entries in all.
    std::vector<Fl_Widget*> widgets;
    for (int i = 0; i < group->children(); ++i) {
        widgets.push_back(group->child(i));
        if (Fl_Group* inner = group->child(i)->as_group()) {
            std::vector<Fl_Widget*> children = widgets_in_order(inner);
            widgets.insert(widgets.end(), children.begin(), children.end());
        }
    }
    return widgets;
}

struct WidgetCase {
    const char* label;
    const std::type_info& type;
    int x, y, w, h;
    int label_size;
    Fl_Boxtype box;
    Fl_Align align;
    Fl_Callback* callback;
};

// Each scale label is right-aligned inside its 30-pixel box, so the percentages line up against
// the chart's left edge at x 35.
const Fl_Align SCALE_ALIGN = FL_ALIGN_RIGHT | FL_ALIGN_INSIDE;

TEST_F(MonitorWindow, HasItsWidgetsInOrderWhereTheLayoutPutsThem) {
    // The entries follow the order widgets_in_order returns, and the handle checks below use these
    // indexes: 0 chart, 1 caption, 2 to 4 scale labels, 5 to 7 buttons, 8 logging group, 9 to 11
    // its children.
    const WidgetCase expected_widgets[] = {
        {nullptr, typeid(Fl_Chart), 35, 35, 460, 200, 12, FL_EMBOSSED_BOX, FL_ALIGN_BOTTOM, nullptr},
        {ONE_MINUTE_CAPTION, typeid(Fl_Box), 5, 10, 300, 10, 12, FL_NO_BOX, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr},
        {"100 %", typeid(Fl_Box), 5, 35, 30, 10, 10, FL_NO_BOX, SCALE_ALIGN, nullptr},
        {"50 %", typeid(Fl_Box), 5, 132, 30, 10, 10, FL_NO_BOX, SCALE_ALIGN, nullptr},
        {"0 %", typeid(Fl_Box), 5, 225, 30, 10, 10, FL_NO_BOX, SCALE_ALIGN, nullptr},
        {"Help", typeid(Fl_Button), 420, 250, 70, 20, 12, FL_UP_BOX, FL_ALIGN_CENTER, show_help_cb},
        {"Info", typeid(Fl_Button), 420, 280, 70, 20, 12, FL_UP_BOX, FL_ALIGN_CENTER, show_info_cb},
        {"Quit", typeid(Fl_Button), 420, 310, 70, 20, 12, FL_UP_BOX, FL_ALIGN_CENTER, quit_cb},
        {nullptr, typeid(Fl_Group), 10, 250, 400, 80, 12, FL_ENGRAVED_FRAME, FL_ALIGN_TOP, nullptr},
        {" one process memory log to file", typeid(Fl_Check_Button), 20, 255, 220, 20, 12, FL_NO_BOX,
         FL_ALIGN_LEFT | FL_ALIGN_INSIDE, log_switch_cb},
        {" tab separated file", typeid(Fl_Check_Button), 260, 255, 140, 20, 12, FL_NO_BOX,
         FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr},
        {"process name: ", typeid(Fl_Input), 20, 300, 375, 18, 12, FL_THIN_DOWN_BOX, FL_ALIGN_TOP | FL_ALIGN_LEFT,
         nullptr},
    };
    std::vector<Fl_Widget*> widgets = widgets_in_order(monitor_window);
    ASSERT_EQ(widgets.size(), std::size(expected_widgets));
    for (size_t i = 0; i < widgets.size(); ++i) {
        const WidgetCase& expected = expected_widgets[i];
        Fl_Widget* widget = widgets[i];
        SCOPED_TRACE("widget " + std::to_string(i));
        // EXPECT_STREQ cannot express an expected null label, so a missing label is checked as a
        // null pointer instead.
        if (expected.label)
            EXPECT_STREQ(widget->label(), expected.label);
        else
            EXPECT_EQ(widget->label(), nullptr);
        EXPECT_EQ(typeid(*widget), expected.type);
        EXPECT_EQ(widget->x(), expected.x);
        EXPECT_EQ(widget->y(), expected.y);
        EXPECT_EQ(widget->w(), expected.w);
        EXPECT_EQ(widget->h(), expected.h);
        EXPECT_EQ(widget->labelsize(), expected.label_size);
        EXPECT_EQ(widget->box(), expected.box);
        EXPECT_EQ(widget->align(), expected.align);
        // A widget whose callback was never set reports FLTK's Fl_Widget::default_callback, so a
        // null entry in the table maps to that.
        EXPECT_EQ(widget->callback(), expected.callback ? expected.callback : Fl_Widget::default_callback);
        EXPECT_EQ(widget->user_data(), nullptr);
        EXPECT_TRUE(widget->active());
    }

    // The handles reach the widgets the refresh cycle and the log writer use.
    EXPECT_EQ(load_chart, widgets[0]);
    EXPECT_EQ(caption_label, widgets[1]);
    EXPECT_EQ(top_scale_label, widgets[2]);
    EXPECT_EQ(bottom_scale_label, widgets[4]);
    EXPECT_EQ(log_switch, widgets[9]);
    EXPECT_EQ(tab_switch, widgets[10]);
    EXPECT_EQ(process_name_input, widgets[11]);
    // These parent checks confirm that the checkbox and the input are nested in the group, which a
    // flat list by itself would not show.
    EXPECT_EQ(widgets[9]->parent(), widgets[8]);
    EXPECT_EQ(widgets[11]->parent(), widgets[8]);
}

TEST_F(MonitorWindow, IsAFixedSizeHiddenWindowWithItsTitle) {
    // The window must stay hidden until Start shows it.
    EXPECT_STREQ(monitor_window->label(), "KELDA - 1.0");
    EXPECT_EQ(monitor_window->w(), 500);
    EXPECT_EQ(monitor_window->h(), 340);
    EXPECT_EQ(monitor_window->labelsize(), 12);
    EXPECT_EQ(monitor_window->resizable(), nullptr);
    EXPECT_FALSE(monitor_window->shown());
    EXPECT_FALSE(monitor_window->visible());
    // A null current group means the builder closed every group it opened, so widgets created
    // later are not added to this window.
    EXPECT_EQ(Fl_Group::current(), nullptr);
}

TEST_F(MonitorWindow, ChartStartsAsAnUnzoomedEmptyLineChartWithoutAnEntryLimit) {
    double lower = 0.0;
    double upper = 0.0;
    load_chart->bounds(&lower, &upper);
    // Samples are stored with 50 subtracted, so bounds of -50 to 50 cover loads from 0 to 100 %.
    EXPECT_DOUBLE_EQ(lower, -50.0);
    EXPECT_DOUBLE_EQ(upper, 50.0);
    EXPECT_EQ(load_chart->type(), FL_LINE_CHART);
    EXPECT_EQ(load_chart->color(), FL_LIGHT2);
    EXPECT_EQ(load_chart->size(), 0);
    // A maxsize of 0 means the chart sets no limit on its number of entries.
    EXPECT_EQ(load_chart->maxsize(), 0);
}

TEST_F(MonitorWindow, CaptionHoldsItsOwnCopyOfTheOneMinuteText) {
    EXPECT_STREQ(caption_label->label(), "System phiysical memory load (last minute):");
    // This compares pointers. The label is a separate copy, so when the refresh cycle rewrites the
    // caption, ONE_MINUTE_CAPTION is left untouched.
    EXPECT_NE(caption_label->label(), ONE_MINUTE_CAPTION);
}

TEST_F(MonitorWindow, LoggingControlsStartOffAndEmpty) {
    EXPECT_EQ(log_switch->value(), 0);
    EXPECT_EQ(tab_switch->value(), 0);
    EXPECT_STREQ(process_name_input->value(), "");
    EXPECT_EQ(process_name_input->textsize(), 12);
}

using MonitorWindowBuild = ProgramTest;

// This test uses the bare ProgramTest fixture, so the history can be filled before the window is
// built.
TEST_F(MonitorWindowBuild, ClearsTheHistoryButNotItsCount) {
    load_history[0] = 7.0;
    load_history[HISTORY_SIZE - 1] = -3.0;
    history_count = 5;
    Fl_Window* window = make_monitor_window();
    for (double entry : load_history)
        EXPECT_DOUBLE_EQ(entry, 0.0);
    EXPECT_EQ(history_count, 5);
    // The test owns the window it built here and deletes it itself.
    delete window;
}

// Switching logging on greys out the name and the format, switching it off
// makes them changeable again; nothing else changes either way.
TEST_F(MonitorWindow, LogSwitchGreysAndRestoresNameAndFormatOnly) {
    process_name_input->value("notepad.exe");
    tab_switch->value(1);
    std::vector<Fl_Widget*> widgets = widgets_in_order(monitor_window);
    // This checks every widget other than the two that the switch controls, including the group
    // and the switch itself.
    auto others_active = [&] {
        for (Fl_Widget* widget : widgets)
            if (widget != process_name_input && widget != tab_switch && !widget->active())
                return false;
        return true;
    };

    // Going on, off, on, off checks that each transition can be repeated, not just the first one.
    // The value is set before do_callback, just as a click would leave it set.
    for (int on : {1, 0, 1, 0}) {
        SCOPED_TRACE(on ? "on" : "off");
        log_switch->value(on);
        log_switch->do_callback();
        EXPECT_EQ(process_name_input->active(), !on);
        EXPECT_EQ(tab_switch->active(), !on);
        EXPECT_TRUE(others_active());
        EXPECT_EQ(log_switch->value(), on);
        EXPECT_EQ(tab_switch->value(), 1);
        EXPECT_STREQ(process_name_input->value(), "notepad.exe");
        // The switch must only change which widgets are active: it must make no system calls, take
        // no samples and arm no timer.
        EXPECT_TRUE(fake_calls().empty());
        EXPECT_EQ(fake_load_queries(), 0);
        EXPECT_FALSE(Fl::has_timeout(refresh_tick));
    }
}

// ---- Escape and closing -------------------------------------------------

Fl_Widget* no_focus() {
    return nullptr;
}
Fl_Widget* name_field() {
    return process_name_input;
}
Fl_Widget* logging_switch() {
    return log_switch;
}

struct EscapeCase {
    const char* name;
    Fl_Widget* (*focus)();
};

// This lets gtest name the parameter by its case name in failure messages.
void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.name;
}

class EscapeInMonitorWindow : public MonitorWindow, public ::testing::WithParamInterface<EscapeCase> {};

// A user who presses Escape to stop typing a name keeps the monitoring run:
// the key that closes the toolkit's windows leaves this one shown.
TEST_P(EscapeInMonitorWindow, LeavesItShown) {
    monitor_window->show();
    Fl::focus(GetParam().focus());
    // Fl::e_text is a non-const char pointer, so the text lives in a writable static array that
    // outlives the call.
    static char escape[] = "\x1b";
    Fl::e_keysym = FL_Escape;
    Fl::e_text = escape;
    Fl::e_length = 1;
    // The event globals are filled in by hand and the key is dispatched directly, with no real
    // input device involved.
    Fl::handle(FL_KEYBOARD, monitor_window);
    EXPECT_TRUE(monitor_window->shown());
}

const EscapeCase ESCAPE_CASES[] = {
    {"InTheNameField", name_field},
    {"OnTheLoggingSwitch", logging_switch},
    {"WithNothingFocused", no_focus},
};

// The generated test names end in the case name, for example LeavesItShown/InTheNameField.
INSTANTIATE_TEST_SUITE_P(Focus, EscapeInMonitorWindow, ::testing::ValuesIn(ESCAPE_CASES),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

// What the window manager's close button sends.
TEST_F(MonitorWindow, CloseRequestHidesIt) {
    // The window is shown first, so the hidden state checked afterwards can only come from the
    // close event.
    monitor_window->show();
    Fl::handle(FL_CLOSE, monitor_window);
    EXPECT_FALSE(monitor_window->shown());
}

}  // namespace
