// Writes the log file's header of one format, byte for byte, into a file, so
// that the scripts that read logs compare them with the program's own header.
//   write_log_header table|tab FILE
#include "proclog/log_format.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "table") != 0 && std::strcmp(argv[1], "tab") != 0)) {
        std::fputs("usage: write_log_header table|tab FILE\n", stderr);
        return 2;
    }
    const char* header = log_header(std::strcmp(argv[1], "tab") == 0 ? log_format::tab_separated : log_format::table);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr)
        return 1;
    const bool written = std::fputs(header, file) >= 0;
    return std::fclose(file) == 0 && written ? 0 : 1;
}
