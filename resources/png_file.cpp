/*
 * Builds an indexed-colour PNG from a decoded XPM at a whole-number scale: the XPM's colours
 * become the PLTE palette and the tRNS alpha table in their own order, and each pixel row is
 * widened, repeated scale times, deflated by zlib and stored in IDAT. put_chunk frames each part
 * with its length and CRC, and put32 writes big-endian as PNG needs.
 */
#include "resources/png_file.h"

#include "resources/xpm_image.h"

#include <cstdint>
#include <zlib.h>

static const unsigned char PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
static const int BIT_DEPTH = 8;
static const int INDEXED_COLOUR = 3;
static const unsigned char NO_FILTER = 0;

static void put32(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((value >> shift) & 0xFF);
}

// The CRC covers the four type bytes and the data but not the length, so it starts at type_start;
// crc32(0, Z_NULL, 0) gives zlib's starting value.
static void put_chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    size_t type_start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, static_cast<uint32_t>(
                   crc32(crc32(0, Z_NULL, 0), &png[type_start], static_cast<uInt>(png.size() - type_start))));
}

// The filtered rows as the zlib stream that IDAT holds; false only when
// zlib has no memory for it.
static bool compress_rows(const std::vector<unsigned char>& rows, std::vector<unsigned char>& stream) {
    // compressBound is the largest the stream can get, so compress2 has room for it; the vector is
    // then cut to the size it reports.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    stream.resize(size);
    if (compress2(stream.data(), &size, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    stream.resize(size);
    return true;
}

std::vector<unsigned char> png_from_xpm(const char* const* xpm, int scale, std::string& error) {
    xpm_image image;
    if (!decode_xpm(xpm, image, error))
        return {};
    if (scale < 1 || scale > MAX_PNG_SCALE) {
        error = "the scale must be between 1 and " + std::to_string(MAX_PNG_SCALE);
        return {};
    }
    // The palette keeps the XPM's order, so a pixel's palette index is its
    // colour's; transparency goes in a parallel alpha table.
    std::vector<unsigned char> palette, alpha;
    for (const xpm_colour& colour : image.colours) {
        for (unsigned channel : {colour.red, colour.green, colour.blue})
            palette.push_back(channel);
        alpha.push_back(colour.transparent ? 0 : 255);
    }

    std::vector<unsigned char> scanlines;
    for (int row = 0; row < image.height; ++row) {
        // Every scanline starts with its filter-type byte, 0 for none, then one palette index per
        // pixel: a 32-pixel row at scale 4 is 1 + 128 bytes, written 4 times.
        std::vector<unsigned char> line{NO_FILTER};
        for (int column = 0; column < image.width; ++column)
            line.insert(line.end(), scale, image.pixels[static_cast<size_t>(row) * image.width + column]);
        for (int copy = 0; copy < scale; ++copy)
            scanlines.insert(scanlines.end(), line.begin(), line.end());
    }

    std::vector<unsigned char> compressed;
    if (!compress_rows(scanlines, compressed)) {
        error = "zlib could not compress the pixels";
        return {};
    }

    std::vector<unsigned char> header;
    put32(header, static_cast<uint32_t>(image.width * scale));
    put32(header, static_cast<uint32_t>(image.height * scale));
    // Eight bits per index let the palette hold all 256 colours that decode_xpm accepts.
    header.push_back(BIT_DEPTH);
    header.push_back(INDEXED_COLOUR);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering, here always "none"
    header.push_back(0);  // not interlaced

    std::vector<unsigned char> png(PNG_SIGNATURE, PNG_SIGNATURE + sizeof PNG_SIGNATURE);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "PLTE", palette);
    // tRNS comes after PLTE and before IDAT, with one alpha for each palette entry.
    put_chunk(png, "tRNS", alpha);
    put_chunk(png, "IDAT", compressed);
    put_chunk(png, "IEND", {});
    return png;
}
