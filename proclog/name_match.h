// Whether a process's name is the name the user typed: both cut to their
// first MATCH_LENGTH characters, stripped of white space and folded to lower
// case (A to Z only), then compared byte for byte.
#pragma once

constexpr int MATCH_LENGTH = 128;
constexpr int COMPARABLE_NAME_SIZE = MATCH_LENGTH + 1;

// Neither name is changed.
bool process_name_matches(const char* process_name, const char* typed_name);
// Removes space, \t, \n, \v, \f and \r wherever they stand, in place.
void remove_white_space(char* text);

// The scan compares every process against one typed name, so it prepares
// that name once and matches each process name against it without copying.
void make_comparable_name(const char* name, char (&comparable)[COMPARABLE_NAME_SIZE]);
bool matches_comparable_name(const char* process_name, const char* comparable);
