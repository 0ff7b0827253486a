/*
 * Checks the program icon loaded through LoadIconA: its id yields a 32 by 32 image with an alpha
 * channel and the same handle on every load, and no other id or module yields one.
 */
#include "platform/win32_api.h"
#include "platform/window_icon.h"

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

namespace {

TEST(ProgramIcon, IsThe32By32ImageWithTransparencyUnderItsId) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(APP_ICON_ID));
    ASSERT_NE(icon, nullptr);
    // HICON is cast straight to the image it points to.
    const Fl_RGB_Image* image = static_cast<const Fl_RGB_Image*>(icon);
    EXPECT_EQ(image->w(), 32);
    EXPECT_EQ(image->h(), 32);
    EXPECT_EQ(image->d(), 4);  // with an alpha channel for the mask
    // Loaded once and shared, like a system icon.
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(APP_ICON_ID)), icon);
}

TEST(ProgramIcon, OtherIdsAndModulesHaveNone) {
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(APP_ICON_ID + 1)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(APP_ICON_ID)), nullptr);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

}  // namespace
