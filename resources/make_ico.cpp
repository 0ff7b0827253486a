// Writes the program icon as a Windows .ico file: make_ico <output.ico>
#include "resources/ico_file.h"
#include "resources/kelda_icon.xpm"

#include <cstdio>

// Exits with 2 for wrong usage and 1 when the icon cannot be built or written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ico <output.ico>\n");
        return 2;
    }
    std::string error;
    std::vector<unsigned char> ico = ico_from_xpm(kelda_icon_xpm, error);
    if (ico.empty()) {
        std::fprintf(stderr, "make_ico: %s\n", error.c_str());
        return 1;
    }
    FILE* out = std::fopen(argv[1], "wb");
    bool written = out && std::fwrite(ico.data(), 1, ico.size(), out) == ico.size();
    // A failed close counts as a failed write, since buffered bytes may only reach the file then;
    // perror reports errno's cause.
    if (out && std::fclose(out) != 0)
        written = false;
    if (!written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
