/*
 * Checks four text cleaners against one table: each row gives raw bytes and the exact text
 * expected from valid_utf8, xml_escaped, prometheus_label_escaped and visible_text. The
 * parameterized test runs every row through all four, and the row's title both names the generated
 * test and is what PrintTo shows on failure. Across the rows, ill-formed UTF-8 becomes replacement
 * characters in every output, while each format adds its own escaping on top of well-formed text.
 */
#include "cli/text/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: the input bytes and, for each cleaner, the text it must return.
struct escape_case {
    const char* title;
    std::string bytes;
    std::string utf8;
    std::string xml;
    std::string label;
    std::string visible;
};

// Lets gtest print a failing row by its title instead of the raw bytes of the struct.
void PrintTo(const escape_case& c, std::ostream* out) {
    *out << c.title;
}

class Escapes : public testing::TestWithParam<escape_case> {};

TEST_P(Escapes, GiveValidTextForEachFormat) {
    EXPECT_EQ(valid_utf8(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(xml_escaped(GetParam().bytes), GetParam().xml);
    EXPECT_EQ(prometheus_label_escaped(GetParam().bytes), GetParam().label);
    EXPECT_EQ(visible_text(GetParam().bytes), GetParam().visible);
}

// Each ill-formed byte in the rows below turns into one copy of this three-byte sequence, so a
// two-byte overlong form gives two and a four-byte one gives four.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

const escape_case ESCAPE_CASES[] = {
    {"PlainName", "My Tool.exe", "My Tool.exe", "My Tool.exe", "My Tool.exe", "My Tool.exe"},
    {"MarkupCharacters", "a&b<c>\"d'", "a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;", "a&b<c>\\\"d'", "a&b<c>\"d'"},
    {"BackslashAndLineFeed", "a\\b\nc", "a\\b\nc", "a\\b\nc", "a\\\\b\\nc", "a\\b<U+000A>c"},
    {"ControlCharacter", "a\x01z", "a\x01z", "a" + R + "z", "a\x01z", "a<U+0001>z"},
    {"WellFormedUtf8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB1", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB1",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB1", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB1",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB1"},
    {"Latin1Byte", "caf\xE9!", "caf" + R + "!", "caf" + R + "!", "caf" + R + "!", "caf" + R + "!"},
    {"StrayContinuation", "\x80x", R + "x", R + "x", R + "x", R + "x"},
    {"OverlongSlash", "\xC0\xAF", R + R, R + R, R + R, R + R},
    {"Surrogate", "\xED\xA0\x80", R + R + R, R + R + R, R + R + R, R + R + R},
    {"BeyondUnicode", "\xF4\x90\x80\x80", R + R + R + R, R + R + R + R, R + R + R + R, R + R + R + R},
    {"CutShortAtTheEnd", "ab\xE2\x82", "ab" + R + R, "ab" + R + R, "ab" + R + R, "ab" + R + R},
    {"NonCharacterForXml", "\xEF\xBF\xBE", "\xEF\xBF\xBE", R, "\xEF\xBF\xBE", "\xEF\xBF\xBE"},
    {"RightToLeftOverride", "evil\xE2\x80\xAEtxt.exe", "evil\xE2\x80\xAEtxt.exe", "evil\xE2\x80\xAEtxt.exe",
     "evil\xE2\x80\xAEtxt.exe", "evil<U+202E>txt.exe"},
    {"IsolatesAndMarks",
     "\xE2\x81\xA6"
     "a\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C",
     "\xE2\x81\xA6"
     "a\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C",
     "\xE2\x81\xA6"
     "a\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C",
     "\xE2\x81\xA6"
     "a\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C",
     "<U+2066>a<U+2069><U+200F><U+061C>"},
    {"EscapeAndC1Control",
     "a\x1B[2Jb\xC2\x9B"
     "c\x7F",
     "a\x1B[2Jb\xC2\x9B"
     "c\x7F",
     "a" + R +
         "[2Jb\xC2\x9B"
         "c\x7F",
     "a\x1B[2Jb\xC2\x9B"
     "c\x7F",
     "a<U+001B>[2Jb<U+009B>c<U+007F>"},
};

// The fourth argument names each generated test after its row's title, so every title must be
// unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(TextEscape, Escapes, testing::ValuesIn(ESCAPE_CASES),
                         [](const testing::TestParamInfo<escape_case>& info) { return info.param.title; });

}  // namespace
