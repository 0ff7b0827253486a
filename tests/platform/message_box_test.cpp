// The message box on a real X server: its caption, mark, one OK button, and
// the text shown as it stands.
#include "platform/win32_api.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct shown_box {
    std::string caption;
    std::vector<std::string> labels;  // of the visible children, in order
};

shown_box seen;

// Reads the box while it is up, then dismisses it as the user would, with
// the Enter key.
void read_and_dismiss(void*) {
    Fl_Window* box = Fl::first_window();
    if (!box)
        return;
    seen.caption = box->label() ? box->label() : "";
    for (int i = 0; i < box->children(); ++i)
        if (box->child(i)->visible() && box->child(i)->label())
            seen.labels.push_back(box->child(i)->label());
    static char carriage_return[] = "\r";
    Fl::e_keysym = FL_Enter;
    Fl::e_text = carriage_return;
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, box);
    if (box->shown()) {
        ADD_FAILURE() << "Enter did not close the box";
        box->hide();
    }
}

TEST(MessageBox, ShowsCaptionErrorMarkAndOneOkButton) {
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    const char text[] = "ERROR! 100% %s %n can't";
    seen = shown_box{};
    Fl::add_timeout(0.2, read_and_dismiss);
    EXPECT_EQ(MessageBoxA(nullptr, text, "Orvane", MB_ICONERROR), 1);
    EXPECT_EQ(seen.caption, "Orvane");
    EXPECT_THAT(seen.labels, ::testing::UnorderedElementsAre(text, "X", "OK"))
        << "the text as given, the error mark, and OK as the only button";
}

}  // namespace
