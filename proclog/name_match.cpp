#include "proclog/process_scan.h"

#include <cstdio>
#include <cstring>

// Only these six count: bytes from 128 up are letters in some code page,
// and a locale-dependent isspace would call some of them white space.
static const char WHITE_SPACE[] = " \t\n\v\f\r";

static bool is_white_space(char c) { return c != '\0' && std::strchr(WHITE_SPACE, c) != nullptr; }

void remove_white_space(char* text) {
    char* kept = text;
    for (const char* c = text; *c != '\0'; ++c)
        if (!is_white_space(*c)) *kept++ = *c;
    *kept = '\0';
}

static char fold_ascii_letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name cut to its first MATCH_LENGTH characters before its white space
// goes, so a long name is compared by what the user could see of it.
static void comparable_copy(char (&copy)[MATCH_LENGTH + 1], const char* name) {
    std::snprintf(copy, sizeof copy, "%.*s", MATCH_LENGTH, name);
    remove_white_space(copy);
    for (char* c = copy; *c != '\0'; ++c) *c = fold_ascii_letter(*c);
}

bool process_name_matches(const char* process_name, const char* typed_name) {
    char process_copy[MATCH_LENGTH + 1];
    char typed_copy[MATCH_LENGTH + 1];
    comparable_copy(process_copy, process_name);
    comparable_copy(typed_copy, typed_name);
    return std::strcmp(process_copy, typed_copy) == 0;
}
