/*
 * Checks ico_from_xpm against the program's XPM icon. One test reads the header fields back as
 * little-endian numbers, another compares every pixel and mask bit with what FLTK draws from the
 * same XPM, and a third feeds it built squares of the wrong size or with too many colours and
 * expects an empty result with an error.
 */
#include "resources/ico_file.h"
#include "resources/kelda_icon.xpm"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Little-endian: the byte at `at` is the low one, so bytes 0x20, 0x01 read as 0x0120, 288.
unsigned read16(const std::vector<unsigned char>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}
unsigned read32(const std::vector<unsigned char>& bytes, size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

TEST(IcoFile, HoldsOne32By32SixteenColourImageWithAMask) {
    std::string error;
    std::vector<unsigned char> ico = ico_from_xpm(kelda_icon_xpm, error);
    // 22 bytes of file and directory headers, a 40-byte bitmap header, 16 palette entries of 4
    // bytes, 1024 pixels at 4 bits (512 bytes), and a mask of 32 rows of 4 bytes (128), 766 in
    // all.
    ASSERT_EQ(ico.size(), 22u + 40 + 64 + 512 + 128) << error;
    EXPECT_EQ(read16(ico, 2), 1u);   // icon
    EXPECT_EQ(read16(ico, 4), 1u);   // one image
    EXPECT_EQ(ico[6], 32);           // width
    EXPECT_EQ(ico[7], 32);           // height
    EXPECT_EQ(ico[8], 16);           // colours
    EXPECT_EQ(read16(ico, 12), 4u);  // bits per pixel
    // The directory entry gives the image's size and offset: everything after the 22 header bytes,
    // starting at byte 22.
    EXPECT_EQ(read32(ico, 14), ico.size() - 22);
    EXPECT_EQ(read32(ico, 18), 22u);
    EXPECT_EQ(read32(ico, 22), 40u);
    EXPECT_EQ(read32(ico, 26), 32u);
    EXPECT_EQ(read32(ico, 30), 64u);  // colour bitmap and mask
    EXPECT_EQ(read16(ico, 36), 4u);
}

// Every pixel of the .ico shows what the toolkit draws from the same source.
TEST(IcoFile, ShowsThePixelsAndTransparencyOfTheToolkitsIcon) {
    std::string error;
    std::vector<unsigned char> ico = ico_from_xpm(kelda_icon_xpm, error);
    ASSERT_FALSE(ico.empty()) << error;
    Fl_Pixmap pixmap(kelda_icon_xpm);
    Fl_RGB_Image drawn(&pixmap);
    ASSERT_EQ(drawn.d(), 4);
    const unsigned char* rgba = reinterpret_cast<const unsigned char*>(drawn.data()[0]);

    const size_t palette = 22 + 40, colours = palette + 64, mask = colours + 512;
    int transparent_pixels = 0;
    for (int row = 0; row < 32; ++row) {
        // The bitmap stores rows bottom up, so drawn row 0 is stored row 31.
        int stored_row = 31 - row;
        for (int column = 0; column < 32; ++column) {
            SCOPED_TRACE(testing::Message() << "pixel " << column << "," << row);
            const unsigned char* expected = rgba + (row * 32 + column) * 4;
            // Each mask row is 32 bits in 4 bytes, leftmost column in the top bit: column 10 is
            // byte 1, bit 5. A set bit means transparent.
            bool transparent = ico[mask + stored_row * 4 + column / 8] >> (7 - column % 8) & 1;
            EXPECT_EQ(transparent, expected[3] == 0);
            if (transparent) {
                ++transparent_pixels;
                continue;
            }
            // Two pixels a byte, the left one in the high nibble: column 5 is byte 2, low nibble.
            unsigned char pair = ico[colours + stored_row * 16 + column / 2];
            int index = column % 2 ? pair & 0x0F : pair >> 4;
            // Palette entries are stored blue, green, red, so they are compared in reverse against
            // the drawn RGBA.
            const unsigned char* bgr = &ico[palette + index * 4];
            EXPECT_EQ(bgr[2], expected[0]);
            EXPECT_EQ(bgr[1], expected[1]);
            EXPECT_EQ(bgr[0], expected[2]);
        }
    }
    // Without a transparent pixel the mask comparison above would prove nothing.
    EXPECT_GT(transparent_pixels, 0);
}

// A whole XPM of `side` x `side` pixels and `colours` opaque colours, the
// pixels in the first.
std::vector<std::string> square_xpm(int side, int colours) {
    // The header asks for one character per pixel.
    std::vector<std::string> lines{std::to_string(side) + " " + std::to_string(side) + " " + std::to_string(colours) +
                                   " 1"};
    for (int i = 0; i < colours; ++i) {
        char line[24];
        // Keys 'a', 'b', ... each with a different blue, so i = 3 gives "d c #000003".
        std::snprintf(line, sizeof line, "%c c #0000%02X", 'a' + i, i);
        lines.push_back(line);
    }
    lines.insert(lines.end(), side, std::string(side, 'a'));
    return lines;
}

TEST(IcoFile, RefusesAnImageThatDoesNotFit) {
    // A 16-pixel square has the wrong size; 17 colours do not fit a 16-entry palette.
    for (const std::vector<std::string>& lines : {square_xpm(16, 1), square_xpm(32, 17)}) {
        std::vector<const char*> xpm;
        for (const std::string& line : lines)
            xpm.push_back(line.c_str());
        std::string error;
        EXPECT_TRUE(ico_from_xpm(xpm.data(), error).empty()) << lines[0];
        EXPECT_FALSE(error.empty()) << lines[0];
    }
}

}  // namespace
