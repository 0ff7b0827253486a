// Writes the program icon as a PNG file, each icon pixel drawn as a square of
// <scale> x <scale> pixels: make_png <scale> <output.png>
#include "resources/kelda_icon.xpm"
#include "resources/png_file.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_png <scale> <output.png>\n");
        return 2;
    }
    std::string error;
    std::vector<unsigned char> png = png_from_xpm(kelda_icon_xpm, std::atoi(argv[1]), error);
    if (png.empty()) {
        std::fprintf(stderr, "make_png: %s\n", error.c_str());
        return 1;
    }
    FILE* out = std::fopen(argv[2], "wb");
    bool written = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
    if (out && std::fclose(out) != 0)
        written = false;
    if (!written) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
