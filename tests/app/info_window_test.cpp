// First: the toolkit's drawing header pulls in X, whose short macros
// (None, Bool) break the test framework's own headers.
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/fake/fake_system.h"
#include "tests/app/started_program.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <string>
#include <tuple>

namespace {

using InfoWindow = StartedProgram;

// The window is created hidden with three children, which the tests below reach by index: the
// title, the version line and the note.
TEST_F(InfoWindow, IsBuiltAsLaidOutAndHidden) {
    ASSERT_NE(info_window, nullptr);
    EXPECT_EQ(info_window->w(), 355);
    EXPECT_EQ(info_window->h(), 190);
    EXPECT_STREQ(info_window->label(), "KELDA - info");
    EXPECT_EQ(info_window->labelsize(), 12);
    EXPECT_FALSE(info_window->shown());
    EXPECT_EQ(info_window->children(), 3);
}

TEST_F(InfoWindow, TitleIsAnEmbossedOrangeShadowedKelda) {
    Fl_Widget* title = info_window->child(0);
    EXPECT_STREQ(title->label(), "K E L D A");
    EXPECT_EQ(title->x(), 10);
    EXPECT_EQ(title->y(), 10);
    EXPECT_EQ(title->w(), 335);
    EXPECT_EQ(title->h(), 35);
    EXPECT_EQ(title->box(), FL_EMBOSSED_FRAME);
    EXPECT_EQ(title->labeltype(), FL_SHADOW_LABEL);
    EXPECT_EQ(title->labelfont(), FL_HELVETICA_BOLD);
    EXPECT_EQ(title->labelsize(), 16);
    // Label colour index 91 must map to the RGB (255, 109, 0) checked below.
    EXPECT_EQ(title->labelcolor(), static_cast<Fl_Color>(91));
    EXPECT_EQ(title->align(), FL_ALIGN_CENTER);

    uchar r = 0, g = 0, b = 0;
    Fl::get_color(title->labelcolor(), r, g, b);
    EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(255, 109, 0));
}

TEST_F(InfoWindow, VersionLineAndFreewareNoteFollowTheTitle) {
    Fl_Widget* version = info_window->child(1);
    Fl_Widget* note = info_window->child(2);
    EXPECT_STREQ(version->label(), "version 1.0   -  by Telvarin 2006");
    // A null label becomes an empty string, so the finds below always have a string to search.
    const std::string note_text = note->label() ? note->label() : "";
    EXPECT_NE(note_text.find("freeware"), std::string::npos) << note_text;
    EXPECT_NE(note_text.find("no warranty"), std::string::npos) << note_text;

    Fl_Widget* title = info_window->child(0);
    // Each box must start at or below the bottom edge of the box above it.
    EXPECT_GE(version->y(), title->y() + title->h());
    EXPECT_GE(note->y(), version->y() + version->h());
}

// Each text box must show its whole label, centred, inside the window.
TEST_F(InfoWindow, TextBoxesShowTheirWholeLabelCentredInsideTheWindow) {
    for (int i = 0; i < info_window->children(); ++i) {
        Fl_Widget* box = info_window->child(i);
        SCOPED_TRACE(box->label());
        EXPECT_EQ(box->align(), FL_ALIGN_CENTER);
        // Only the title, child 0, uses size 16; the others use 12.
        EXPECT_EQ(box->labelsize(), i == 0 ? 16 : 12);
        EXPECT_GE(box->x(), 0);
        EXPECT_GE(box->y(), 0);
        EXPECT_LE(box->x() + box->w(), info_window->w());
        EXPECT_LE(box->y() + box->h(), info_window->h());

        // fl_measure uses the current font, so the box's own font and size are set first; passing
        // 0 as the width measures the text without wrapping it.
        fl_font(box->labelfont(), box->labelsize());
        int text_width = 0, text_height = 0;
        fl_measure(box->label(), text_width, text_height, 0);
        EXPECT_LE(text_width, box->w());
        EXPECT_LE(text_height, box->h());
    }
}

}  // namespace
