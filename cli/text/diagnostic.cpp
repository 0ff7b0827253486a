/*
 * Formats printf-style text into a std::string and hands each finished piece to write_text in one
 * call. print_diagnostic adds the program prefix and a line end and targets standard error;
 * print_text writes to the given stream unchanged. Both use append_formatted, which measures first
 * and then formats into the grown string.
 */
#include "cli/text/diagnostic.h"

#include "platform/console_text.h"

#include <cstdarg>
#include <string>

static const char PROGRAM_PREFIX[] = "kelda-log: ";

// Appends what `format` makes of `arguments` to `text`.
static void append_formatted(std::string& text, const char* format, std::va_list arguments) {
    std::va_list measured;
    // vsnprintf consumes a va_list, so measuring works on a copy and leaves `arguments` for the
    // real pass.
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    // An empty result or a formatting error leaves `text` as it was.
    if (length <= 0)
        return;
    const size_t start = text.size();
    // vsnprintf ends in a terminator, which the string keeps itself.
    text.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data() + start, static_cast<size_t>(length) + 1, format, arguments);
    text.pop_back();
}

void print_diagnostic(const char* format, ...) {
    std::string line = PROGRAM_PREFIX;
    std::va_list arguments;
    va_start(arguments, format);
    append_formatted(line, format, arguments);
    va_end(arguments);
    line += '\n';
    write_text(stderr, line);
}

void print_text(std::FILE* stream, const char* format, ...) {
    std::string text;
    std::va_list arguments;
    va_start(arguments, format);
    append_formatted(text, format, arguments);
    va_end(arguments);
    write_text(stream, text);
}
