// Before the toolkit's headers, whose X11 part defines None.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/fake/fake_system.h"
#include "tests/app/find_widget.h"
#include "tests/app/program_test.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs start-up with the given command line, as main would.
void start_with(std::vector<std::string> arguments) {
    static std::vector<std::string> kept;
    static std::vector<char*> argv;
    kept = std::move(arguments);
    argv.clear();
    for (std::string& argument : kept)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    start_up(static_cast<int>(kept.size()), argv.data());
}

using StartUp = ProgramTest;

TEST_F(StartUp, ShowsOnlyTheSetupWindowWithTheOthersBuiltAndNoTimer) {
    start_with({"kelda"});

    EXPECT_EQ(Fl::first_window(), setup_window);
    EXPECT_EQ(shown_window_count(), 1);
    EXPECT_STREQ(setup_window->label(), "KELDA - setup");
    ASSERT_NE(monitor_window, nullptr);
    EXPECT_STREQ(monitor_window->label(), "KELDA - 1.0");
    EXPECT_FALSE(monitor_window->shown());
    ASSERT_NE(help_window, nullptr);
    EXPECT_FALSE(help_window->shown());
    ASSERT_NE(info_window, nullptr);
    EXPECT_FALSE(info_window->shown());
    EXPECT_EQ(help_view->textsize(), 14);
    EXPECT_EQ(help_view->textfont(), FL_HELVETICA);
    EXPECT_FALSE(Fl::has_timeout(refresh_tick));
}

struct LookCase {
    std::vector<std::string> command_line;
    const char* scheme_variable;  // FLTK_SCHEME, or null when unset
    const char* expected_scheme;  // null for the toolkit's default look
};

void PrintTo(const LookCase& look, std::ostream* out) {
    for (const std::string& argument : look.command_line)
        *out << argument << ' ';
    if (look.scheme_variable)
        *out << "with FLTK_SCHEME=" << look.scheme_variable;
}

class LookFromCommandLine : public StartUp, public ::testing::WithParamInterface<LookCase> {};

// The toolkit settles the look at the first window shown with a command
// line, once a process; so each case starts in a new process, as the program
// does.
TEST_P(LookFromCommandLine, ChoosesPlasticOnlyWithoutArguments) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LookCase& look = GetParam();
    const std::string expected = std::string("look: ") + (look.expected_scheme ? look.expected_scheme : "default");
    EXPECT_EXIT(
        {
            if (look.scheme_variable)
                setenv("FLTK_SCHEME", look.scheme_variable, 1);
            start_with(look.command_line);
            std::fprintf(stderr, "look: %s\n", Fl::scheme() ? Fl::scheme() : "default");
            std::_Exit(EXIT_SUCCESS);
        },
        ::testing::ExitedWithCode(EXIT_SUCCESS), ::testing::HasSubstr(expected + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Arguments, LookFromCommandLine,
                         ::testing::Values(LookCase{{"kelda"}, nullptr, "plastic"},
                                           LookCase{{"kelda", "low_res"}, nullptr, nullptr},
                                           LookCase{{"kelda", "anything", "else"}, nullptr, nullptr},
                                           LookCase{{"kelda", "-scheme", "gtk+"}, nullptr, nullptr},
                                           // The toolkit's variable still chooses a look once an
                                           // argument has set plastic aside.
                                           LookCase{{"kelda", "low_res"}, "gtk+", "gtk+"}));

TEST_F(StartUp, IgnoresTheToolkitsOwnCommandLineOptions) {
    start_with({"kelda", "-geometry", "50x50+0+0"});
    EXPECT_EQ(setup_window->w(), 330);
    EXPECT_EQ(setup_window->h(), 80);
}

// Presses a button from inside the event loop, as a user would.
void press_later(Fl_Widget* button) {
    Fl::add_timeout(
        0.05, [](void* pressed) { static_cast<Fl_Widget*>(pressed)->do_callback(); }, button);
}

TEST_F(StartUp, QuitInTheSetupWindowHidesEveryWindowAndTheLoopReturnsZero) {
    start_with({"kelda"});
    show_help_cb(nullptr, nullptr);
    show_info_cb(nullptr, nullptr);
    ASSERT_EQ(shown_window_count(), 3);

    press_later(find_widget(setup_window, "Quit"));
    EXPECT_EQ(Fl::run(), 0);
    EXPECT_EQ(shown_window_count(), 0);
    EXPECT_FALSE(help_window->shown());
    EXPECT_FALSE(info_window->shown());
}

TEST_F(StartUp, ClosingTheSetupWindowLeavesTheInfoWindowRunningWithoutATimer) {
    start_with({"kelda"});
    show_info_cb(nullptr, nullptr);

    setup_window->do_callback();  // the close box

    EXPECT_FALSE(setup_window->shown());
    EXPECT_EQ(Fl::first_window(), info_window);
    EXPECT_EQ(shown_window_count(), 1);
    EXPECT_FALSE(monitor_window->shown());
    EXPECT_FALSE(Fl::has_timeout(refresh_tick));

    // The program ends once the info window is closed too.
    Fl::add_timeout(0.05, [](void*) { info_window->do_callback(); });
    EXPECT_EQ(Fl::run(), 0);
}

TEST_F(StartUp, ARunEndsWithStatusZeroAndTheWindowsDestroyed) {
    static char program_name[] = "kelda";
    static char* argv[] = {program_name, nullptr};
    Fl::add_timeout(0.05, [](void*) { quit_cb(nullptr, nullptr); });

    EXPECT_EQ(run_program(1, argv), 0);
    EXPECT_EQ(setup_window, nullptr);
    EXPECT_EQ(monitor_window, nullptr);
}

}  // namespace
