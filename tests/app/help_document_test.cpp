/*
 * Checks the HTML help page that build_help_document writes into a caller's buffer of
 * HELP_TEXT_SIZE bytes. built_document gives each test a fresh string. tags_of splits that string
 * into Tag records, which the tests on allowed elements, attributes and nesting walk in document
 * order. Other tests search the raw text with regexes or plain finds. The last two tests call the
 * builder on their own buffers, to check where it stops writing and that its output does not
 * depend on what the buffer held before.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// One static buffer is reused, so each call overwrites the last result; strnlen caps the copy at
// HELP_TEXT_SIZE bytes even when no terminator is found inside the buffer.
std::string built_document() {
    static char buffer[HELP_TEXT_SIZE];
    build_help_document(buffer);
    return std::string(buffer, strnlen(buffer, HELP_TEXT_SIZE));
}

// For "<h1 style=...>" the name is "h1", closing is false and attributes keeps the leading space,
// which is why CENTRED starts with one.
struct Tag {
    std::string name;
    bool closing;
    std::string attributes;  // everything after the name, as written
};

// Splits the document into its tags; any '<' or '>' that is not part of a
// well-formed tag fails the test that asked.
std::vector<Tag> tags_of(const std::string& html) {
    std::vector<Tag> tags;
    size_t at = 0;
    while (at < html.size()) {
        // Both brackets are searched so that a '>' outside any tag is found first and reported, as
        // in text like "a > b".
        size_t open = html.find_first_of("<>", at);
        if (open == std::string::npos)
            break;
        EXPECT_EQ(html[open], '<') << "stray '>' at byte " << open;
        size_t close = html.find('>', open);
        EXPECT_NE(close, std::string::npos) << "unclosed tag at byte " << open;
        // The scan cannot resume sensibly after a stray '>' or an unclosed tag, so it stops there
        // and returns the tags read so far.
        if (html[open] != '<' || close == std::string::npos)
            break;
        std::string inside = html.substr(open + 1, close - open - 1);
        // A '<' inside means an earlier tag never closed: "<i text <b>" gives inside "i text <b".
        EXPECT_EQ(inside.find('<'), std::string::npos) << "'<' inside a tag at byte " << open;
        Tag tag;
        tag.closing = !inside.empty() && inside[0] == '/';
        size_t name_start = tag.closing ? 1 : 0;
        // With no space, name_end is npos and substr takes the rest, so "/small" gives the name
        // "small" and leaves attributes empty.
        size_t name_end = inside.find(' ', name_start);
        tag.name = inside.substr(name_start, name_end - name_start);
        if (name_end != std::string::npos)
            tag.attributes = inside.substr(name_end);
        tags.push_back(tag);
        at = close + 1;
    }
    return tags;
}

// Tags are removed first and spaces are then trimmed only at the ends, so the inner text "About
// this program<br> " becomes "About this program".
std::string text_without_tags(const std::string& html) {
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The only attribute text allowed, compared whole, including the leading space that
// Tag::attributes keeps.
const char CENTRED[] = " style=\"text-align: center;\"";

TEST(HelpDocument, HeadingsComeInOrderAtTheirLevels) {
    const std::string html = built_document();
    // The backreference makes a match end at a closing tag of the same level, and the lazy .*?
    // stops at the first one. Because '.' does not cross a line break, a heading split over lines
    // would go unmatched and show up as missing.
    const std::regex heading("<h([12])[^>]*>(.*?)</h\\1>");
    std::vector<std::pair<int, std::string>> found;
    for (auto match = std::sregex_iterator(html.begin(), html.end(), heading); match != std::sregex_iterator(); ++match)
        found.emplace_back(std::stoi((*match)[1]), text_without_tags((*match)[2]));

    const std::vector<std::pair<int, std::string>> expected = {
        {1, "KELDA"},
        {2, "About this program"},
        {2, "How does it work"},
        {2, "The log file - kelda.log"},
        {2, "System requirements"},
        {2, "Support KELDA development with donations"},
        {2, "Legal stuffs"},
    };
    // Level and text are compared as pairs, so a heading that is missing, extra, out of order or
    // at the wrong level fails.
    EXPECT_EQ(found, expected);
}

// The program's own texts, odd spellings included, in the order they appear.
const char* const QUOTED_TEXTS[] = {
    "<html> <head> </head> <body>",
    "version 1.0<br>",
    "by Telvarin 2006<br>",
    "</small><br></div><br>",
    "<h2>About this program<br> </h2>",
    "<h2>How does it work</h2>",
    "First you have to input the refresh time (from 1 to 60 seconds) in the setup window; click",
    "click \"Start\" and KELDA",
    "and KELDA will start monitoring the system physical memory load, updating the graph at regular intervals.<br>",
    "If you wish to log a single process memory usage, you can input the process name (e.g. <i>calc.exe</i> for the "
    "Calculator or <i>notepad.exe</i> for the Notepad) and enable its logging. The program will create and constantly "
    "update the log file: <i>kelda.log</i>.",
    "<h2>The log file - kelda.log</h2>",
    "The file kelda.log is a simple text file, containing the data of the logged process. The data can be written "
    "using two different formats.",
    "<ul><li>The default format contains a sort of text table and can be opened with every basic text editor; this "
    "format is easily readable by human beings.</li>",
    "<li>The alternative format separates the fields with a tab character. This format is particularly suitable for "
    "spreadsheet import (like <i>",
    "</i>).</li></ul>",
    "If KELDA founds multiple processes with the same name - e.g. you have two opened two <i>notepad.exe</i> because "
    "you are editing two files - you will find multiple rows for the same time stamp, with the same process name, but "
    "with different process id and, maybe, different memory usage.<br>",
    "The log file will be created in the current directory.",
    "<h2>System requirements</h2>",
    "KELDA should work without problems on<br>",
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows XP,<br>",
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows Server 2003,<br>",
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows 2000,<br>",
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows NT 4.0.<br>&nbsp;<br>",
    "If you are using a computer with limited colour depth, you can reduce the number of colours used by KELDA by "
    "running it with an additional command line parameter (e.g.:",
    "\"<i>kelda.exe low_res</i>\").",
    "<h2>Support KELDA development with donations</h2>",
    "This software is released as freeware (see legal stuffs below). If you like this software and you think it is "
    "useful, please consider to donate some money to the author; this will help to keep this program freeware in "
    "future. You can donate via PayPal, to",
    "<h2>Legal stuffs</h2>",
    "<br>&nbsp;<br> <small><i>This program is based in part on the work of the FLTK project (https://www.fltk.org)."
    "</i></small>",
    "<br>&nbsp;<br>&nbsp;<br>",
    "</body>",
    "</html>",
};

class QuotedText : public ::testing::TestWithParam<const char*> {};

TEST_P(QuotedText, StandsByteForByte) {
    // Only presence is checked here; QuotedTextsComeInOrder checks the order.
    EXPECT_NE(built_document().find(GetParam()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(HelpDocument, QuotedText, ::testing::ValuesIn(QUOTED_TEXTS));

TEST(HelpDocument, QuotedTextsComeInOrder) {
    const std::string html = built_document();
    size_t previous = 0;
    for (const char* quoted : QUOTED_TEXTS) {
        // Searching from one past the previous match keeps the order but lets quotes overlap. For
        // example, "click \"Start\" and KELDA" is found at the "click" that ends the quote before
        // it.
        size_t at = html.find(quoted, previous);
        EXPECT_NE(at, std::string::npos) << "missing or out of order: " << quoted;
        // A missing quote leaves previous unchanged, so one absence does not also fail every quote
        // after it.
        if (at != std::string::npos)
            previous = at + 1;
    }
}

TEST(HelpDocument, EveryPieceIsFollowedByOneBlank) {
    const std::string html = built_document();
    // rfind starting at 0 can only match at byte 0, so this checks that the document begins with
    // the prefix.
    EXPECT_EQ(html.rfind("<html> <head> </head> <body> <h1", 0), 0u);
    // Each fragment ends where one piece of the page meets the next, with the single blank between
    // them.
    for (const char* piece_end :
         {"</h1> ", "</div><br> ", "individual processes. ", "<i>kelda.log</i>. ", "current directory. ", "</i>\"). ",
          "</b>. ", "<br>&nbsp;<br> <small>", "</i></small> <br>"})
        EXPECT_NE(html.find(piece_end), std::string::npos) << piece_end;
    const std::string ending = "</body> </html> ";
    ASSERT_GE(html.size(), ending.size());
    // The document must end with exactly one blank after "</html>".
    EXPECT_EQ(html.substr(html.size() - ending.size()), ending);
}

TEST(HelpDocument, UsesOnlyTheAllowedElements) {
    const std::set<std::string> allowed = {"html", "head",  "body", "h1", "h2", "div",
                                           "br",   "small", "i",    "b",  "ul", "li"};
    const std::vector<Tag> tags = tags_of(built_document());
    // An empty tag list would let the loop below pass without checking anything.
    ASSERT_FALSE(tags.empty());
    for (const Tag& tag : tags)
        EXPECT_EQ(allowed.count(tag.name), 1u) << "element <" << tag.name << ">";
}

TEST(HelpDocument, CentringStyleOnTheTitleAndTheDivOnlyAndNoOtherAttribute) {
    int centred_titles = 0;
    int centred_divs = 0;
    for (const Tag& tag : tags_of(built_document())) {
        // Tags without attributes are allowed on every element; only tags that carry some are
        // checked.
        if (tag.attributes.empty())
            continue;
        // Each attributed tag must be an opening tag, carry exactly CENTRED, and be an h1 or a
        // div.
        EXPECT_FALSE(tag.closing) << "attribute on </" << tag.name << ">";
        EXPECT_EQ(tag.attributes, CENTRED) << "on <" << tag.name << ">";
        if (tag.name == "h1")
            ++centred_titles;
        else if (tag.name == "div")
            ++centred_divs;
        else
            ADD_FAILURE() << "attribute on <" << tag.name << ">";
    }
    // The centring style must appear once on the title and once on the div.
    EXPECT_EQ(centred_titles, 1);
    EXPECT_EQ(centred_divs, 1);
}

// An element left open would carry its look (italics, small print, a
// heading) over the rest of the page.
TEST(HelpDocument, ElementsCloseInTheOrderTheyOpen) {
    // A stack of open element names: each closing tag must match the most recently opened element.
    std::vector<std::string> open;
    for (const Tag& tag : tags_of(built_document())) {
        // br is void: it is never pushed, and a "</br>" fails.
        if (tag.name == "br") {
            EXPECT_FALSE(tag.closing);
            continue;
        }
        if (!tag.closing) {
            open.push_back(tag.name);
            continue;
        }
        // ASSERT ends the test here, because calling back() or pop_back() on an empty stack is
        // undefined.
        ASSERT_FALSE(open.empty()) << "</" << tag.name << "> closes nothing";
        EXPECT_EQ(open.back(), tag.name);
        open.pop_back();
    }
    EXPECT_TRUE(open.empty());
}

TEST(HelpDocument, UsesNoEntityButTheNonBreakingSpace) {
    const std::string html = built_document();
    int spaces = 0;
    // Every '&' must begin "&nbsp;". A shorter remainder at the end compares unequal, and substr
    // shows up to eight bytes of context.
    for (size_t at = html.find('&'); at != std::string::npos; at = html.find('&', at + 1)) {
        EXPECT_EQ(html.compare(at, 6, "&nbsp;"), 0) << "at byte " << at << ": " << html.substr(at, 8);
        ++spaces;
    }
    // At least one non-breaking space is required.
    EXPECT_GT(spaces, 0);
}

TEST(HelpDocument, NamesTwoContactAddressesAndAsksForDonationsToTheFirst) {
    const std::string html = built_document();
    std::smatch div;
    // The lazy group stops at the first "</div>", so only the first div is searched for addresses.
    ASSERT_TRUE(std::regex_search(html, div, std::regex("<div[^>]*>(.*?)</div>")));
    const std::string inside = div[1];
    // The address is captured without '<', '@' or spaces before the domain, inside small italics
    // and followed by a line break.
    const std::regex address("<small><i>([^<@ ]+@example\\.org)</i></small><br>");
    std::vector<std::string> addresses;
    for (auto match = std::sregex_iterator(inside.begin(), inside.end(), address); match != std::sregex_iterator();
         ++match)
        addresses.push_back((*match)[1]);

    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_NE(addresses[0], addresses[1]);
    // The donation sentence must name the first of the two addresses, in bold.
    EXPECT_NE(html.find("You can donate via PayPal, to <b>" + addresses[0] + "</b>."), std::string::npos);
}

TEST(HelpDocument, NamesTwoSpreadsheetProgramsInItalics) {
    EXPECT_TRUE(std::regex_search(built_document(),
                                  std::regex("spreadsheet import \\(like <i>[^<]+</i> or <i>[^<]+</i>\\)\\.</li>")));
}

TEST(HelpDocument, LegalSectionDisclaimsEveryWarranty) {
    const std::string html = built_document();
    size_t start = html.find("<h2>Legal stuffs</h2>");
    // The legal text is taken from its heading up to the closing small-print note, so phrases
    // elsewhere on the page do not count.
    size_t end = html.find("<small><i>This program is based");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string legal = html.substr(start, end - start);
    for (const char* phrase :
         {"freeware", "free of charge", "no warranty", "without warranty of any kind", "expressed or implied",
          "risk as to the quality and performance", "servicing, repair or correction"})
        EXPECT_NE(legal.find(phrase), std::string::npos) << phrase;
}

TEST(HelpDocument, FitsWellWithinItsBufferAndWritesNothingBeyond) {
    const size_t GUARD = 64;
    // Every byte starts as '#', so any write past HELP_TEXT_SIZE shows up as a changed guard byte.
    std::vector<char> buffer(HELP_TEXT_SIZE + GUARD, '#');
    build_help_document(buffer.data());

    // The terminator must fall inside the buffer proper.
    const void* terminator = std::memchr(buffer.data(), '\0', HELP_TEXT_SIZE);
    ASSERT_NE(terminator, nullptr);
    size_t length = static_cast<const char*>(terminator) - buffer.data();
    EXPECT_GT(length, 3000u);
    // Counting the terminator, the document must use less than half of HELP_TEXT_SIZE.
    EXPECT_LT(length + 1, static_cast<size_t>(HELP_TEXT_SIZE / 2));
    for (size_t i = HELP_TEXT_SIZE; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], '#') << "byte " << i;
}

TEST(HelpDocument, BuildsTheSameBytesWhateverWasInTheBuffer) {
    std::vector<char> clean(HELP_TEXT_SIZE, '\0');
    std::vector<char> garbage(HELP_TEXT_SIZE);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(1 + i % 251);

    build_help_document(clean.data());
    build_help_document(garbage.data());
    // std::string reads up to the first NUL, so bytes beyond the terminator are ignored.
    const std::string first(clean.data());
    EXPECT_EQ(std::string(garbage.data()), first);

    // Building into a buffer that already holds the document must give the same bytes; a builder
    // that appended to existing text would double it.
    build_help_document(clean.data());
    EXPECT_EQ(std::string(clean.data()), first);
}

}  // namespace
