/*
 * Checks png_from_xpm by decoding its output with FLTK's PNG reader at each scale and comparing
 * every pixel with the toolkit's drawing of the same XPM, then feeds it malformed XPMs and
 * out-of-range scales and expects an empty result with an error.
 */
#include "resources/kelda_icon.xpm"
#include "resources/png_file.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parameter is the scale handed to png_from_xpm.
class PngFile : public testing::TestWithParam<int> {};

// Every pixel of the decoded PNG shows what the toolkit draws from the same
// source, the pixel art enlarged by whole squares.
TEST_P(PngFile, DecodesToTheToolkitsIconPixelsEnlargedBySquares) {
    const int scale = GetParam();
    std::string error;
    std::vector<unsigned char> png = png_from_xpm(kelda_icon_xpm, scale, error);
    ASSERT_FALSE(png.empty()) << error;

    Fl_PNG_Image decoded(nullptr, png.data(), static_cast<int>(png.size()));
    ASSERT_EQ(decoded.fail(), 0);
    ASSERT_EQ(decoded.w(), 32 * scale);
    ASSERT_EQ(decoded.h(), 32 * scale);
    ASSERT_EQ(decoded.d(), 4);
    Fl_Pixmap pixmap(kelda_icon_xpm);
    Fl_RGB_Image drawn(&pixmap);
    ASSERT_EQ(drawn.d(), 4);
    const unsigned char* expected_rgba = reinterpret_cast<const unsigned char*>(drawn.data()[0]);
    const unsigned char* decoded_rgba = reinterpret_cast<const unsigned char*>(decoded.data()[0]);

    int transparent_pixels = 0;
    for (int y = 0; y < decoded.h(); ++y) {
        for (int x = 0; x < decoded.w(); ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // Pixel (x, y) comes from source pixel (x / scale, y / scale): at scale 4, (9, 5)
            // reads source (2, 1), offset (1 * 32 + 2) * 4 = 136.
            const unsigned char* expected = expected_rgba + ((y / scale) * 32 + x / scale) * 4;
            const unsigned char* actual = decoded_rgba + (y * decoded.w() + x) * 4;
            ASSERT_EQ(actual[3], expected[3]);
            // Colour bytes of a fully transparent pixel are not compared.
            if (expected[3] == 0) {
                ++transparent_pixels;
                continue;
            }
            ASSERT_EQ(actual[0], expected[0]);
            ASSERT_EQ(actual[1], expected[1]);
            ASSERT_EQ(actual[2], expected[2]);
        }
    }
    EXPECT_GT(transparent_pixels, 0);
}

// 1 to 8 are the installed sizes (32 to 256 pixels); 16 is the largest the
// writer takes.
INSTANTIATE_TEST_SUITE_P(Scales, PngFile, testing::Values(1, 2, 4, 8, MAX_PNG_SCALE));

TEST(PngFileErrors, RefusesWhatItCannotDraw) {
    static const char* const two_chars_per_pixel[] = {"1 1 1 2", "aa c #000000", "aa"};
    static const char* const short_row[] = {"2 1 1 1", "a c #000000", "a"};
    static const char* const undefined_colour[] = {"1 1 1 1", "a c #000000", "b"};
    static const char* const named_colour[] = {"1 1 1 1", "a c red", "a"};
    // Each XPM breaks one thing the writer needs: one character per pixel, rows as wide as
    // declared, every key defined, colours in hex.
    for (const char* const* xpm : {two_chars_per_pixel, short_row, undefined_colour, named_colour}) {
        std::string error;
        EXPECT_TRUE(png_from_xpm(xpm, 1, error).empty()) << xpm[0];
        EXPECT_FALSE(error.empty()) << xpm[0];
    }
    // 0 and MAX_PNG_SCALE + 1 lie just outside the accepted range.
    for (int scale : {0, MAX_PNG_SCALE + 1}) {
        std::string error;
        EXPECT_TRUE(png_from_xpm(kelda_icon_xpm, scale, error).empty()) << scale;
        EXPECT_FALSE(error.empty()) << scale;
    }
}

}  // namespace
