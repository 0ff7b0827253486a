// Finding the processes of one name and forming their log lines.
#pragma once

#include <string>

// The first size of the process-id list; a list that comes back full is
// asked for again at twice the size.
constexpr int MAX_PROCESS_IDS = 1024;
constexpr int PROCESS_NAME_SIZE = 260;
constexpr int MATCH_LENGTH = 128;
constexpr int TIMESTAMP_SIZE = 20;
extern const char UNKNOWN_PROCESS_NAME[];
extern const char TABLE_LINE_FORMAT[];
extern const char TAB_LINE_FORMAT[];

// Appends one line to `log_text` for every running process whose name
// matches `typed_name`, in the table or the tab-separated format.
void scan_processes(const char* typed_name, std::string& log_text, bool tab_separated);
// Both names cut to MATCH_LENGTH, stripped of white space and folded to
// lower case; neither is changed.
bool process_name_matches(const char* process_name, const char* typed_name);
// Removes space, \t, \n, \v, \f and \r wherever they stand, in place.
void remove_white_space(char* text);
// Writes the local time as "%Y-%m-%d %H:%M:%S" into `out` (TIMESTAMP_SIZE bytes).
void make_timestamp(char* out);
