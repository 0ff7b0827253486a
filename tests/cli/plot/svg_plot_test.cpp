/*
 * Checks the SVG text that svg_plot renders from a plot_lines filled through add_plot_sample: a
 * lone moment still gets a mark, separate segments become separate polylines, totals are dashed
 * and labelled, and legend names are escaped. The fixture gives every sample 2048 kilobytes, and
 * series 1 for totals and 0 otherwise. The tests look for fragments in the output rather than
 * compare it whole.
 */
#include "cli/plot/svg_plot.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace {

// Overlapping matches are counted too, since each search resumes one character past the previous
// match.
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
    plot_lines plot;
    // A list rather than a vector: adding a name never moves the earlier ones, so each
    // names.back() handed to a sample stays at the same address.
    std::list<std::string> names;
};

TEST_F(SvgPlot, OneMomentStillHasAnAxisAndAMark) {
    add("a&b", 7, false, 1000, true);
    const std::string svg = svg_plot(plot);
    EXPECT_NE(svg.find("<circle"), std::string::npos);
    EXPECT_NE(svg.find("a&amp;b (7)"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST_F(SvgPlot, EachSegmentIsALineOfItsOwn) {
    for (long long t : {0, 20, 40, 500, 520})
        add("app", 7, false, t, t == 0 || t == 500);
    const std::string svg = svg_plot(plot);
    EXPECT_EQ(count_of(svg, "<polyline"), 2u);
    // The two starting samples give segments 0..40 and 500..520; each has several points, so
    // neither is drawn as a circle.
    EXPECT_EQ(count_of(svg, "<circle"), 0u);
}

TEST_F(SvgPlot, TotalsAreDashedAndSaySo) {
    plot.totals_drawn = true;
    add("app", 7, false, 0, true);
    add("app", 0, true, 0, true);
    const std::string svg = svg_plot(plot);
    EXPECT_NE(svg.find(">app (total)</text>"), std::string::npos) << svg;
    EXPECT_EQ(count_of(svg, "stroke-dasharray"), 2u);  // the line and its legend
}

// A right-to-left override would turn the rest of the legend's text around;
// it is shown as what it is.
TEST_F(SvgPlot, LegendShowsDirectionOverridesAsEscapes) {
    add("evil\xE2\x80\xAEtxt.exe", 7, false, 0, true);
    const std::string svg = svg_plot(plot);
    EXPECT_NE(svg.find(">evil&lt;U+202E&gt;txt.exe (7)</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("\xE2\x80\xAE"), std::string::npos);
}

}  // namespace
