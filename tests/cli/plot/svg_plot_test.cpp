// The picture's elements: lines a segment each, styles no two alike, the
// fitted lines and verdicts, the warm-up, and names shown, never obeyed.
#include "cli/plot/plot_style.h"
#include "cli/plot/svg_plot.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <tuple>

namespace {

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class SvgPlot : public testing::Test {
protected:
    void add(const std::string& name, uint32_t pid, bool total, long long seconds, bool starts) {
        names.push_back(name);
        add_plot_sample(plot, {total ? 1u : 0u, names.back(), pid, total, 1, seconds, 2048, 0, starts});
    }
    // Every line drawn, each name's lines in one colour.
    std::string svg() {
        picture.plot = &plot;
        picture.drawn.clear();
        std::vector<styled_line> styled;
        for (size_t k = 0; k < plot.lines.size(); ++k) {
            picture.drawn.push_back(k);
            styled.push_back({0, plot.lines[k].total});
        }
        picture.styles = line_styles(styled);
        return svg_plot(picture);
    }
    plot_lines plot;
    plot_picture picture;
    std::list<std::string> names;
};

TEST_F(SvgPlot, OneMomentStillHasAnAxisAndAMark) {
    add("a&b", 7, false, 1000, true);
    const std::string text = svg();
    EXPECT_NE(text.find("<circle"), std::string::npos);
    EXPECT_NE(text.find("a&amp;b (7)"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
}

TEST_F(SvgPlot, EachSegmentIsALineOfItsOwn) {
    for (long long t : {0, 20, 40, 500, 520})
        add("app", 7, false, t, t == 0 || t == 500);
    const std::string text = svg();
    EXPECT_EQ(count_of(text, "<polyline"), 2u);
    EXPECT_EQ(count_of(text, "<circle"), 0u);
}

TEST_F(SvgPlot, TotalsAreThickAndSaySo) {
    plot.totals_drawn = true;
    add("app", 7, false, 0, true);
    add("app", 0, true, 0, true);
    const std::string text = svg();
    EXPECT_NE(text.find(">app (total)</text>"), std::string::npos) << text;
    EXPECT_EQ(count_of(text, "stroke-width=\"3.0\""), 2u) << text;  // the line and its legend
}

// A right-to-left override would turn the rest of the legend's text around;
// it is shown as what it is.
TEST_F(SvgPlot, LegendShowsDirectionOverridesAsEscapes) {
    add("evil\xE2\x80\xAEtxt.exe", 7, false, 0, true);
    const std::string text = svg();
    EXPECT_NE(text.find(">evil&lt;U+202E&gt;txt.exe (7)</text>"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xE2\x80\xAE"), std::string::npos);
}

TEST_F(SvgPlot, DrawsEachNamesFittedLineAndVerdictAndShadesTheWarmUp) {
    for (long long t : {0, 600, 1200, 3000, 3600})
        add("app", 7, false, t, t == 0 || t == 3000);
    picture.warm_up_seconds = 300;
    picture.names.push_back({"app", "#1f77b4", "growing +1.0 MB/h", "process 7", {{0, 1200, 2000, 2100}}});
    const std::string text = svg();
    EXPECT_EQ(count_of(text, "<g class=\"fitted\""), 1u);
    EXPECT_EQ(count_of(text, "<line x1=\"90.0\" y1="), 1u) << text;  // from the plot's left edge
    EXPECT_NE(text.find(">growing +1.0 MB/h</text>"), std::string::npos) << text;
    EXPECT_NE(text.find(">app: growing +1.0 MB/h (process 7)</text>"), std::string::npos) << text;
    // A shade at each segment's start, five minutes wide on an hour's axis.
    const std::string shades = text.substr(text.find("<g class=\"warm-up\""));
    EXPECT_EQ(count_of(shades.substr(0, shades.find("</g>")), "<rect"), 2u) << text;
    EXPECT_NE(text.find("width=\"51.7\""), std::string::npos) << text;
    EXPECT_NE(text.find("leave out the first 5 min of each segment (shaded)"), std::string::npos);
}

TEST_F(SvgPlot, SaysHowManySeriesItLeftOut) {
    add("app", 7, false, 0, true);
    picture.left_out = 43180;
    EXPECT_NE(svg().find("; 43180 series with lower peaks not drawn (--all draws them)"), std::string::npos);
}

struct style_case {
    const char* title;
    // The name of each line, and whether it is a total.
    std::vector<styled_line> lines;
};

void PrintTo(const style_case& c, std::ostream* out) {
    *out << c.title;
}

class LineStyles : public testing::TestWithParam<style_case> {};

TEST_P(LineStyles, AreNoTwoAlike) {
    const std::vector<line_style> styles = line_styles(GetParam().lines);
    std::set<std::tuple<std::string, std::string, double>> seen;
    for (size_t k = 0; k < styles.size(); ++k) {
        EXPECT_TRUE(seen.insert({styles[k].colour, styles[k].dashes, styles[k].width}).second) << "line " << k;
        // Every name's first line of each width is in the name's own colour.
        const bool first_of_its_kind =
            std::none_of(GetParam().lines.begin(), GetParam().lines.begin() + long(k), [&](const styled_line& before) {
                return before.name_index == GetParam().lines[k].name_index && before.total == GetParam().lines[k].total;
            });
        if (first_of_its_kind && GetParam().lines[k].name_index < NAME_COLOURS) {
            EXPECT_EQ(styles[k].colour, name_colour(GetParam().lines[k].name_index)) << "line " << k;
        }
    }
}

std::vector<styled_line> lines_of(size_t names, size_t each, bool with_totals) {
    std::vector<styled_line> lines;
    for (size_t name = 0; name < names; ++name) {
        if (with_totals)
            lines.push_back({name, true});
        for (size_t k = 0; k < each; ++k)
            lines.push_back({name, false});
    }
    return lines;
}

const style_case STYLE_CASES[] = {
    {"TwentyNames", lines_of(20, 1, false)},
    {"OneNameOfTwentyFourProcesses", lines_of(1, 24, false)},
    {"TwentyNamesWithTheirTotals", lines_of(20, 1, true)},
    {"ThreeNamesOfEightProcessesAndTotals", lines_of(3, 8, true)},
    {"ThirtyNamesOfTwoProcesses", lines_of(30, 2, false)},
};

INSTANTIATE_TEST_SUITE_P(SvgPlot, LineStyles, testing::ValuesIn(STYLE_CASES),
                         [](const testing::TestParamInfo<style_case>& info) { return info.param.title; });

}  // namespace
