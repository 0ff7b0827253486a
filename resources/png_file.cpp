#include "resources/png_file.h"

#include "resources/xpm_colour.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

static const unsigned char PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
static const int BIT_DEPTH = 8;
static const int INDEXED_COLOUR = 3;
static const int MAX_PALETTE_SIZE = 256;
static const unsigned char NO_FILTER = 0;
// zlib header for deflate with a 32 KB window and no preset dictionary; the
// second byte makes the pair a multiple of 31, as the format requires.
static const unsigned char ZLIB_HEADER[] = {0x78, 0x01};
static const size_t MAX_STORED_BLOCK = 65535;

static void put32(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((value >> shift) & 0xFF);
}

static uint32_t crc32(const unsigned char* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

static uint32_t adler32(const std::vector<unsigned char>& bytes) {
    const uint32_t MODULUS = 65521;
    uint32_t low = 1, high = 0;
    for (unsigned char byte : bytes) {
        low = (low + byte) % MODULUS;
        high = (high + low) % MODULUS;
    }
    return high << 16 | low;
}

static void put_chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    size_t type_start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, crc32(&png[type_start], png.size() - type_start));
}

// A zlib stream of stored (uncompressed) deflate blocks: the icon is small,
// and a compressor of our own would buy a few kilobytes for much more code.
static std::vector<unsigned char> zlib_stored(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> out(ZLIB_HEADER, ZLIB_HEADER + sizeof ZLIB_HEADER);
    size_t at = 0;
    do {
        size_t length = raw.size() - at < MAX_STORED_BLOCK ? raw.size() - at : MAX_STORED_BLOCK;
        bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(length & 0xFF);
        out.push_back(length >> 8);
        out.push_back(~length & 0xFF);
        out.push_back((~length >> 8) & 0xFF);
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    put32(out, adler32(raw));
    return out;
}

std::vector<unsigned char> png_from_xpm(const char* const* xpm, int scale, std::string& error) {
    int width = 0, height = 0, colours = 0, chars_per_pixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &chars_per_pixel) != 4 || width < 1 ||
        height < 1 || colours < 1 || colours > MAX_PALETTE_SIZE || chars_per_pixel != 1) {
        error = "the icon must have one character per pixel and at most 256 colours";
        return {};
    }
    if (scale < 1 || scale > MAX_PNG_SCALE) {
        error = "the scale must be between 1 and " + std::to_string(MAX_PNG_SCALE);
        return {};
    }
    // The palette keeps the XPM's order, so a pixel's palette index is its
    // colour's line number; transparency goes in a parallel alpha table.
    std::vector<unsigned char> palette, alpha;
    std::string keys;
    for (int i = 1; i <= colours; ++i) {
        xpm_colour colour;
        if (!parse_xpm_colour(xpm[i], colour)) {
            error = std::string("unreadable colour line: ") + xpm[i];
            return {};
        }
        keys.push_back(colour.key);
        for (unsigned channel : {colour.red, colour.green, colour.blue})
            palette.push_back(channel);
        alpha.push_back(colour.transparent ? 0 : 255);
    }

    std::vector<unsigned char> scanlines;
    for (int row = 0; row < height; ++row) {
        const char* pixels = xpm[1 + colours + row];
        if (std::strlen(pixels) != static_cast<size_t>(width)) {
            error = "pixel row " + std::to_string(row) + " is not " + std::to_string(width) + " characters long";
            return {};
        }
        std::vector<unsigned char> line{NO_FILTER};
        for (int column = 0; column < width; ++column) {
            size_t index = keys.find(pixels[column]);
            if (index == std::string::npos) {
                error = std::string("a pixel uses an undefined colour: ") + pixels[column];
                return {};
            }
            line.insert(line.end(), scale, static_cast<unsigned char>(index));
        }
        for (int copy = 0; copy < scale; ++copy)
            scanlines.insert(scanlines.end(), line.begin(), line.end());
    }

    std::vector<unsigned char> header;
    put32(header, static_cast<uint32_t>(width * scale));
    put32(header, static_cast<uint32_t>(height * scale));
    header.push_back(BIT_DEPTH);
    header.push_back(INDEXED_COLOUR);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering, here always "none"
    header.push_back(0);  // not interlaced

    std::vector<unsigned char> png(PNG_SIGNATURE, PNG_SIGNATURE + sizeof PNG_SIGNATURE);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "PLTE", palette);
    put_chunk(png, "tRNS", alpha);
    put_chunk(png, "IDAT", zlib_stored(scanlines));
    put_chunk(png, "IEND", {});
    return png;
}
