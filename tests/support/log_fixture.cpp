/*
 * Reads a log back as raw bytes and masks, or matches, its time stamps with one regular expression
 * compiled here once.
 */
#include "tests/support/log_fixture.h"
#include "tests/support/time_stamp.h"

#include <fstream>
#include <iterator>
#include <regex>

// A stamp of the form 2024-01-31 12:34:56 becomes "<time>".
static const std::regex TIME_STAMP(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string without_times(const std::string& bytes) {
    return std::regex_replace(bytes, TIME_STAMP, "<time>");
}

bool is_time_stamp(const std::string& text) {
    return std::regex_match(text, TIME_STAMP);
}
