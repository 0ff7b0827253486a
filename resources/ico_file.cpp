/*
 * Builds a one-image .ico from a decoded XPM: a 6-byte file header and one 16-byte directory
 * entry, then a 40-byte bitmap header, a 16-entry palette, the 4-bit colour bitmap and the 1-bit
 * mask. Opaque colours are numbered into the palette first, and the pixels are packed with that
 * numbering. put16 and put32 write every multi-byte field little-endian.
 */
#include "resources/ico_file.h"

#include "resources/xpm_image.h"

#include <cstdint>

static const int ICON_SIDE = 32;
static const int PALETTE_SIZE = 16;
static const int BITS_PER_PIXEL = 4;
static const int BITMAP_HEADER_SIZE = 40;
static const int DIRECTORY_SIZE = 6 + 16;
static const int COLOUR_ROW_BYTES = ICON_SIDE * BITS_PER_PIXEL / 8;
static const int MASK_ROW_BYTES = ICON_SIDE / 8;
// 40 + 16 * 4 + 32 * (16 + 4) = 744 bytes, the size the directory entry gives for the image behind
// it.
static const int IMAGE_SIZE = BITMAP_HEADER_SIZE + PALETTE_SIZE * 4 + ICON_SIDE * (COLOUR_ROW_BYTES + MASK_ROW_BYTES);

static void put16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

static void put32(std::vector<unsigned char>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::vector<unsigned char> ico_from_xpm(const char* const* xpm, std::string& error) {
    xpm_image image;
    if (!decode_xpm(xpm, image, error))
        return {};
    if (image.width != ICON_SIDE || image.height != ICON_SIDE) {
        error = "the icon must be 32 x 32";
        return {};
    }
    // The opaque colours, in the XPM's order, make the palette; a
    // transparent pixel takes colour 0 and a set mask bit.
    std::vector<xpm_colour> palette;
    // Indexed by the XPM's colour number and counting opaque colours only: for colours None,
    // #000000, #FFFFFF the map is 0, 0, 1.
    std::vector<unsigned char> palette_index(image.colours.size(), 0);
    for (size_t i = 0; i < image.colours.size(); ++i) {
        if (image.colours[i].transparent)
            continue;
        palette_index[i] = static_cast<unsigned char>(palette.size());
        palette.push_back(image.colours[i]);
    }
    if (palette.size() > PALETTE_SIZE) {
        error = "the icon has more than 16 opaque colours";
        return {};
    }

    std::vector<unsigned char> ico;
    put16(ico, 0);  // reserved
    put16(ico, 1);  // an icon, not a cursor
    put16(ico, 1);  // one image
    ico.push_back(ICON_SIDE);
    ico.push_back(ICON_SIDE);
    ico.push_back(PALETTE_SIZE);
    ico.push_back(0);
    put16(ico, 1);  // planes
    put16(ico, BITS_PER_PIXEL);
    put32(ico, IMAGE_SIZE);
    // The image's offset: it starts right behind the 6-byte header and the one 16-byte directory
    // entry.
    put32(ico, DIRECTORY_SIZE);

    put32(ico, BITMAP_HEADER_SIZE);
    put32(ico, ICON_SIDE);
    put32(ico, 2 * ICON_SIDE);  // the colour bitmap and the mask, stacked
    put16(ico, 1);
    put16(ico, BITS_PER_PIXEL);
    put32(ico, 0);  // uncompressed
    put32(ico, ICON_SIDE * (COLOUR_ROW_BYTES + MASK_ROW_BYTES));
    // Pixels per metre twice, then the counts of used and important colours, where 0 means all 16.
    for (int unused = 0; unused < 4; ++unused)
        put32(ico, 0);

    for (int i = 0; i < PALETTE_SIZE; ++i) {
        // Slots beyond the opaque colours are filled with black, so the table always holds 16
        // entries of blue, green, red and a zero byte.
        xpm_colour colour = i < static_cast<int>(palette.size()) ? palette[i] : xpm_colour{};
        for (unsigned channel : {colour.blue, colour.green, colour.red, 0u})
            ico.push_back(channel);
    }

    // Bitmaps run from the bottom row up.
    std::vector<unsigned char> mask;
    for (int row = ICON_SIDE - 1; row >= 0; --row) {
        unsigned char colour_byte = 0, mask_byte = 0;
        for (int column = 0; column < ICON_SIDE; ++column) {
            const unsigned char colour = image.pixels[static_cast<size_t>(row) * ICON_SIDE + column];
            const bool transparent = image.colours[colour].transparent;
            // Two pixels a byte, the left one in the high nibble: indices 3 then 5 give 0x35.
            colour_byte = static_cast<unsigned char>(colour_byte << 4 | palette_index[colour]);
            // Eight pixels a mask byte, the leftmost in the high bit; a row of 32 gives 4 bytes, a
            // multiple of 4 as bitmap rows need, and so do the 16 colour bytes.
            mask_byte = static_cast<unsigned char>(mask_byte << 1 | transparent);
            if (column % 2 == 1) {
                ico.push_back(colour_byte);
                colour_byte = 0;
            }
            if (column % 8 == 7) {
                mask.push_back(mask_byte);
                mask_byte = 0;
            }
        }
    }
    // The mask goes after the whole colour bitmap, matching the doubled height in the bitmap
    // header.
    ico.insert(ico.end(), mask.begin(), mask.end());
    return ico;
}
