// Writes the log file's header of one format, byte for byte as the tests
// hold it, into a file, for the scripts that read logs:
//   write_log_header table|tab FILE
#include "tests/support/log_header_bytes.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "table") != 0 && std::strcmp(argv[1], "tab") != 0)) {
        std::fputs("usage: write_log_header table|tab FILE\n", stderr);
        return 2;
    }
    const char* header = std::strcmp(argv[1], "tab") == 0 ? TAB_HEADER_BYTES : TABLE_HEADER_BYTES;
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr)
        return 1;
    const bool written = std::fputs(header, file) >= 0;
    return std::fclose(file) == 0 && written ? 0 : 1;
}
