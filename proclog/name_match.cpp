#include "proclog/name_match.h"

// Only these six count: bytes from 128 up are letters in some code page,
// and a locale-dependent isspace would call some of them white space.
static bool is_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

static char fold_ascii_letter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void remove_white_space(char* text) {
    char* kept = text;
    for (const char* c = text; *c != '\0'; ++c)
        if (!is_white_space(*c))
            *kept++ = *c;
    *kept = '\0';
}

// The name is cut to its first MATCH_LENGTH characters before its white
// space goes, so a long name is compared by what the user could see of it.
void make_comparable_name(const char* name, char (&comparable)[COMPARABLE_NAME_SIZE]) {
    int kept = 0;
    for (int i = 0; i < MATCH_LENGTH && name[i] != '\0'; ++i)
        if (!is_white_space(name[i]))
            comparable[kept++] = fold_ascii_letter(name[i]);
    comparable[kept] = '\0';
}

bool matches_comparable_name(const char* process_name, const char* comparable) {
    for (int i = 0; i < MATCH_LENGTH && process_name[i] != '\0'; ++i) {
        if (is_white_space(process_name[i]))
            continue;
        if (fold_ascii_letter(process_name[i]) != *comparable)
            return false;
        ++comparable;
    }
    return *comparable == '\0';
}

bool process_name_matches(const char* process_name, const char* typed_name) {
    char typed[COMPARABLE_NAME_SIZE];
    make_comparable_name(typed_name, typed);
    return matches_comparable_name(process_name, typed);
}
