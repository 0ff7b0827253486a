// First: the toolkit's drawing headers pull in X, whose short macros
// (None, Bool) break the test framework's own headers.
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/fake/fake_system.h"
#include "tests/app/find_widget.h"
#include "tests/app/started_program.h"
#include "tests/support/eventually.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const int PAGE_COLOUR = 175;

int times_shown(Fl_Window* wanted) {
    int count = 0;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        if (window == wanted)
            ++count;
    return count;
}

void press(Fl_Window* window, const char* label) {
    Fl_Widget* button = find_widget(window, label);
    ASSERT_NE(button, nullptr) << "no " << label << " button in " << window->label();
    button->do_callback();
}

// Lets the X server and the toolkit catch up with the requests made so far.
void settle() {
    XSync(fl_display, False);
    Fl::check();
}

// Lets them catch up until `condition` holds, which on a busy machine may
// take more than one round; false if it never does.
template <class Condition>
bool settle_until(Condition condition) {
    return eventually([&condition] {
        settle();
        return condition();
    });
}

int map_state(Fl_Window* window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(fl_display, fl_xid(window), &attributes) ? attributes.map_state : IsUnmapped;
}

// The top-level window that holds this one on the root window: the window
// itself, or the frame a window manager put around it.
Window top_level_of(Window xid) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(fl_display, xid, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root)
            break;
        xid = parent;
    }
    return xid;
}

// Position in the root window's stacking order, bottom first.
int stacking_position(Fl_Window* window) {
    Window target = top_level_of(fl_xid(window));
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(fl_display, RootWindow(fl_display, fl_screen), &root, &parent, &children, &count);
    int position = -1;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == target)
            position = static_cast<int>(i);
    if (children)
        XFree(children);
    return position;
}

TEST_F(StartedProgram, HelpWindowIsBuiltAsLaidOutAndHidden) {
    ASSERT_NE(help_window, nullptr);
    EXPECT_EQ(help_window->w(), 710);
    EXPECT_EQ(help_window->h(), 445);
    EXPECT_STREQ(help_window->label(), "KELDA - help");
    EXPECT_EQ(help_window->labelsize(), 12);
    EXPECT_FALSE(help_window->shown());
    EXPECT_FALSE(help_window->visible());

    ASSERT_EQ(help_window->children(), 1);
    EXPECT_EQ(help_window->child(0), help_view);
    EXPECT_EQ(help_view->x(), 5);
    EXPECT_EQ(help_view->y(), 5);
    EXPECT_EQ(help_view->w(), 700);
    EXPECT_EQ(help_view->h(), 435);
    EXPECT_EQ(help_view->label(), nullptr);
    EXPECT_EQ(help_view->labelsize(), 12);
    EXPECT_EQ(help_view->color(), static_cast<Fl_Color>(PAGE_COLOUR));
}

// The first Help press may come from either window: the monitor's, when the
// user started without reading the help.
class FirstHelpPress : public StartedProgram, public ::testing::WithParamInterface<Fl_Window**> {};

TEST_P(FirstHelpPress, ShowsTheWholeDocumentInItsOwnCopyInHelveticaFourteen) {
    press(*GetParam(), "Help");
    ASSERT_TRUE(help_window->shown());
    EXPECT_EQ(help_view->textsize(), 14);
    EXPECT_EQ(help_view->textfont(), FL_HELVETICA);

    static char fresh[HELP_TEXT_SIZE];
    build_help_document(fresh);
    ASSERT_NE(help_view->value(), nullptr);
    EXPECT_STREQ(help_view->value(), fresh);
    EXPECT_GT(std::strlen(fresh), 0u);
}

INSTANTIATE_TEST_SUITE_P(Windows, FirstHelpPress, ::testing::Values(&setup_window, &monitor_window),
                         [](const ::testing::TestParamInfo<Fl_Window**>& info) {
                             return std::string(info.param == &setup_window ? "Setup" : "Monitor");
                         });

struct PageCase {
    const char* name;
    bool plain_look;
};

void PrintTo(const PageCase& page, std::ostream* out) {
    *out << page.name;
}

class HelpPage : public ProgramTest, public ::testing::WithParamInterface<PageCase> {};

// The colour that covers most of the page, as the viewer draws it.
std::tuple<int, int, int> page_background() {
    Fl_Image_Surface surface(help_view->w(), help_view->h());
    surface.set_current();
    surface.draw(help_view);
    // The image is taken while the surface is current: it pops the surface's
    // own clip and makes the display current again.
    std::unique_ptr<Fl_RGB_Image> image(surface.image());
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(image->data()[0]);
    const int depth = image->d();
    const int row = image->ld() ? image->ld() : image->w() * depth;

    // Inside the frame and clear of the scroll bar.
    const int MARGIN = 8, SCROLLBAR_ROOM = 24;
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = MARGIN; y < image->h() - MARGIN; ++y)
        for (int x = MARGIN; x < image->w() - SCROLLBAR_ROOM; ++x) {
            const unsigned char* p = pixels + y * row + x * depth;
            ++counts[{p[0], p[1], p[2]}];
        }
    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > most->second)
            most = it;
    return most->first;
}

TEST_P(HelpPage, IsDrawnOnPaleYellow) {
    start_program(GetParam().plain_look);
    press(setup_window, "Help");
    settle();

    uchar r = 0, g = 0, b = 0;
    Fl::get_color(static_cast<Fl_Color>(PAGE_COLOUR), r, g, b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(255, 255, 127));

    auto [red, green, blue] = page_background();
    if (GetParam().plain_look) {
        EXPECT_EQ(std::make_tuple(red, green, blue), std::make_tuple(255, 255, 127));
    } else {
        // The plastic look shades its boxes toward grey, so only the tint
        // survives: equal red and green, clearly less blue.
        EXPECT_EQ(red, green);
        EXPECT_LT(blue + 16, red);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, HelpPage, ::testing::Values(PageCase{"plastic", false}, PageCase{"plain", true}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(StartedProgram, ReopenedHelpShowsTheSameDocumentWithoutReloading) {
    press(setup_window, "Help");
    const char* shown_text = help_view->value();
    const std::string text = shown_text;

    help_window->do_callback();  // the close box
    EXPECT_FALSE(help_window->shown());
    press(monitor_window, "Help");

    EXPECT_TRUE(help_window->shown());
    EXPECT_EQ(help_view->value(), shown_text);
    EXPECT_EQ(std::string(help_view->value()), text);
}

// The Help and Info buttons of both windows, and what the window manager
// does to the window they show.
struct ButtonCase {
    const char* label;
    Fl_Double_Window** window;
    Fl_Double_Window** other;
};

void PrintTo(const ButtonCase& button, std::ostream* out) {
    *out << button.label;
}

class SecondaryWindow : public StartedProgram, public ::testing::WithParamInterface<ButtonCase> {
protected:
    Fl_Window* window() const { return *GetParam().window; }
    Fl_Window* other() const { return *GetParam().other; }
    const char* label() const { return GetParam().label; }
};

TEST_P(SecondaryWindow, EveryButtonShowsTheOneWindow) {
    EXPECT_FALSE(window()->shown());
    const int before = shown_window_count();

    press(setup_window, label());
    EXPECT_TRUE(window()->shown());
    EXPECT_EQ(times_shown(window()), 1);
    EXPECT_EQ(shown_window_count(), before + 1);

    press(setup_window, label());
    press(monitor_window, label());
    press(monitor_window, label());
    settle();
    EXPECT_EQ(times_shown(window()), 1);
    EXPECT_EQ(shown_window_count(), before + 1);
    EXPECT_FALSE(other()->shown());
}

TEST_P(SecondaryWindow, ASecondPressBringsItToTheFront) {
    press(setup_window, label());
    press(setup_window, GetParam().other == &help_window ? "Help" : "Info");
    ASSERT_TRUE(settle_until([this] { return stacking_position(window()) < stacking_position(other()); }))
        << "the window shown last is not in front";

    press(monitor_window, label());
    EXPECT_TRUE(settle_until([this] { return stacking_position(window()) > stacking_position(other()); }))
        << "a second press left the window behind the other";
}

TEST_P(SecondaryWindow, ASecondPressRestoresItWhenMinimised) {
    press(setup_window, label());
    ASSERT_TRUE(settle_until([this] { return map_state(window()) == IsViewable; }));
    // What a window manager does to a window it minimises.
    XUnmapWindow(fl_display, fl_xid(window()));
    ASSERT_TRUE(settle_until([this] { return !window()->visible(); })) << "the unmapped window still counts as visible";

    press(monitor_window, label());
    EXPECT_TRUE(settle_until([this] { return map_state(window()) == IsViewable && window()->visible(); }))
        << "map state " << map_state(window()) << ", visible " << window()->visible();
    EXPECT_EQ(times_shown(window()), 1);
}

TEST_P(SecondaryWindow, ClosingAndPressingAgainShowsTheSameWindowUnchanged) {
    press(setup_window, label());
    Fl_Window* first = window();
    const int children = window()->children();

    window()->do_callback();  // the close box: the toolkit's default hides it
    EXPECT_FALSE(window()->shown());
    EXPECT_EQ(times_shown(first), 0);

    press(setup_window, label());
    EXPECT_EQ(window(), first);
    EXPECT_TRUE(first->shown());
    EXPECT_EQ(times_shown(first), 1);
    EXPECT_EQ(first->children(), children);
}

TEST_P(SecondaryWindow, CannotBeResized) {
    EXPECT_EQ(window()->resizable(), nullptr);
    press(setup_window, label());
    settle();

    XSizeHints hints;
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(fl_display, fl_xid(window()), &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    ASSERT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.min_width, window()->w());
    EXPECT_EQ(hints.max_width, window()->w());
    EXPECT_EQ(hints.min_height, window()->h());
    EXPECT_EQ(hints.max_height, window()->h());
}

INSTANTIATE_TEST_SUITE_P(Buttons, SecondaryWindow,
                         ::testing::Values(ButtonCase{"Help", &help_window, &info_window},
                                           ButtonCase{"Info", &info_window, &help_window}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
