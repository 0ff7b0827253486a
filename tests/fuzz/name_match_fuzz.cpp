// The name match on any two names: it never reads past either, gives the
// same answer either way round, agrees with a plain reference, and the
// scan's prepared form agrees with it.
// Input: the process name, a zero byte, the typed name (up to the next zero).
#include "proclog/name_match.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

static bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The rule spelled out the long way: first 128 bytes, white space gone, A-Z folded.
static std::string reference_form(const std::string& name) {
    std::string form;
    for (char c : name.substr(0, MATCH_LENGTH))
        if (!is_white_space(c))
            form += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return form;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string process_name = input.substr(0, split);
    std::string typed_name = split == std::string::npos ? "" : input.substr(split + 1);
    typed_name = typed_name.substr(0, typed_name.find('\0'));

    const bool forward = process_name_matches(process_name.c_str(), typed_name.c_str());
    FUZZ_CHECK(forward == process_name_matches(typed_name.c_str(), process_name.c_str()));
    FUZZ_CHECK(forward == (reference_form(process_name) == reference_form(typed_name)));

    char prepared[COMPARABLE_NAME_SIZE];
    make_comparable_name(typed_name.c_str(), prepared);
    FUZZ_CHECK(prepared == reference_form(typed_name));
    FUZZ_CHECK(matches_comparable_name(process_name.c_str(), prepared) == forward);

    std::string stripped = process_name;
    remove_white_space(stripped.data());
    std::string expected;
    for (char c : process_name)
        if (!is_white_space(c))
            expected += c;
    FUZZ_CHECK(std::string(stripped.c_str()) == expected);
    return 0;
}
