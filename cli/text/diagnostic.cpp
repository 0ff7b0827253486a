#include "cli/text/diagnostic.h"

#include <cstdarg>
#include <cstdio>
#include <string>

static const char PROGRAM_PREFIX[] = "kelda-log: ";

void print_diagnostic(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    std::string line = PROGRAM_PREFIX;
    if (length > 0) {
        const size_t prefix = line.size();
        line.resize(prefix + static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data() + prefix, static_cast<size_t>(length) + 1, format, arguments);
        line.back() = '\n';
    } else {
        line += '\n';
    }
    va_end(arguments);
    std::fwrite(line.data(), 1, line.size(), stderr);
}
