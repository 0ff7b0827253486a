/*
 * Checks process_name_matches against a table of name pairs, each case run in both argument orders
 * and with both strings checked afterwards for change, and checks remove_white_space, which strips
 * white space in place, against a second table. The pair table pins down the rules its cases bear
 * out: only A to Z fold, the six C white-space bytes are dropped anywhere in either name, and only
 * the first 128 characters count, cut before the white space is dropped.
 */
#include "proclog/process_scan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One pair of names and whether they match; the reason also becomes the case's test name.
struct name_case {
    const char* why;
    std::string process_name;
    std::string typed_name;
    bool matches;
};

// A failing case is told by its reason, not by the raw bytes of the names.
void PrintTo(const name_case& c, std::ostream* out) {
    *out << c.why;
}

// The reason as a test name: "letter case" becomes LetterCase.
std::string name_of(const testing::TestParamInfo<name_case>& info) {
    std::string name;
    bool word_start = true;
    for (const char* p = info.param.why; *p; ++p) {
        // Any character other than a letter or digit only marks a word start, so "only the first
        // 128 count" becomes OnlyTheFirst128Count; gtest takes only letters, digits and
        // underscores in these names, and two reasons that differ only in punctuation would give
        // the same name.
        if (!std::isalnum(static_cast<unsigned char>(*p))) {
            word_start = true;
            continue;
        }
        name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
        word_start = false;
    }
    return name;
}

// After these 127 letters the next character is the 128th, the last that counts. The cut comes
// before white space is dropped: A127 + " b" cuts to A127 and a space, which drops to A127 and
// matches, while 120 spaces before notepad.exe leave only "notepad." to compare.
const std::string A127(127, 'a');

// [ and { differ by the same 32 as A and a, as do @ and `, so those cases catch a fold that
// changes more than letters.
const std::vector<name_case> NAME_CASES = {
    {"letter case", "notepad.exe", "Notepad.exe", true},
    {"spaces around, upper-case extension", "notepad.exe", " notepad.EXE ", true},
    {"space inside", "notepad.exe", "note pad.exe", true},
    {"extension is part of the name", "notepad.exe", "notepad", false},
    {"all capitals", "calc.exe", "CALC.EXE", true},
    {"space before the dot", "calc.exe", "calc .exe", true},
    {"no part of a name", "calc.exe", "calc", false},
    {"space in the process name", "My Tool.exe", "mytool.exe", true},
    {"unknown in capitals", "<unknown>", "<UNKNOWN>", true},
    {"unknown spread with every white space", "<unknown>", " <\tUn\nkn\vow\fn>\r ", true},
    {"unknown is not a real name", "notepad.exe", "<unknown>", false},
    {"both empty", "", "", true},
    {"empty against all white space", "", " \t\n\v\f\r", true},
    {"empty against a name", "notepad.exe", "", false},
    {"white space against a name", "notepad.exe", "   ", false},
    {"only the first 128 count", A127 + "xb", A127 + "xc", true},
    {"the 128th still counts", A127 + "b", A127 + "c", false},
    {"cut before white space goes", A127 + " b", A127, true},
    {"white space cannot pull later characters in", std::string(120, ' ') + "notepad.exe", "notepad.exe", false},
    {"byte 0xA0 is not white space", "\xA0notepad.exe", "notepad.exe", false},
    {"byte 0x85 is not white space", "notepad.exe\x85", "notepad.exe", false},
    {"high bytes compare as they are", "caf\xE9.exe", "caf\xE9.exe", true},
    {"only A to Z fold", "caf\xC9.exe", "caf\xE9.exe", false},
    {"both ends of A to Z fold", "AZ.exe", "az.exe", true},
    {"brackets are not braces", "a[b].exe", "a{b}.exe", false},
    {"at sign is not a grave accent", "@.exe", "`.exe", false},
    {"other punctuation stays", "note_pad.exe", "notepad.exe", false},
};

class NameMatch : public testing::TestWithParam<name_case> {};

TEST_P(NameMatch, SameResultEitherWayRound) {
    const name_case& c = GetParam();
    EXPECT_EQ(process_name_matches(c.process_name.c_str(), c.typed_name.c_str()), c.matches) << c.why;
    EXPECT_EQ(process_name_matches(c.typed_name.c_str(), c.process_name.c_str()), c.matches) << c.why;
}

// The names are passed from strings the test owns, so a write through either pointer would show
// against the case's originals.
TEST_P(NameMatch, LeavesBothNamesAlone) {
    const name_case& c = GetParam();
    std::string process_name = c.process_name;
    std::string typed_name = c.typed_name;
    (void)process_name_matches(process_name.c_str(), typed_name.c_str());
    EXPECT_EQ(process_name, c.process_name);
    EXPECT_EQ(typed_name, c.typed_name);
}

INSTANTIATE_TEST_SUITE_P(Table, NameMatch, testing::ValuesIn(NAME_CASES), name_of);

struct white_space_case {
    std::string text;
    std::string stays;
};

// Printed quoted and escaped, since the texts are white space and high bytes that would not read
// plainly.
void PrintTo(const white_space_case& c, std::ostream* out) {
    *out << testing::PrintToString(c.text);
}

class RemoveWhiteSpace : public testing::TestWithParam<white_space_case> {};

TEST_P(RemoveWhiteSpace, KeepsTheRestInOrder) {
    std::string text = GetParam().text;
    // remove_white_space writes into the buffer it is given, closing up the gaps in place, so it
    // gets a copy of the case's text.
    remove_white_space(text.data());
    EXPECT_STREQ(text.c_str(), GetParam().stays.c_str());
}

// The last two cases keep bytes outside the six white-space ones unchanged, even high bytes and
// the control bytes just below the space.
INSTANTIATE_TEST_SUITE_P(Table, RemoveWhiteSpace,
                         testing::ValuesIn(std::vector<white_space_case>{
                             {"", ""},
                             {" \t\n\v\f\r", ""},
                             {"  My Tool.exe\r\n", "MyTool.exe"},
                             {"a\tb\nc\vd\fe\rf g", "abcdefg"},
                             {"\xA0\x85\xFF", "\xA0\x85\xFF"},
                             {"\x1C\x1D\x1E\x1F", "\x1C\x1D\x1E\x1F"},
                         }));

}  // namespace
