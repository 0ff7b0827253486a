// Terminals here take UTF-8 as it is.
#include "platform/console_text.h"

void write_text(std::FILE* stream, std::string_view text) {
    (void)std::fwrite(text.data(), 1, text.size(), stream);
}
