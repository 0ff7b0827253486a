/*
 * Checks the graph's vertical zoom and its caption. The first table feeds the lowest and highest
 * history values to zoom_half_range, then checks the half range and the top and bottom label texts
 * built from it; the second feeds elapsed time and refresh interval to caption_minutes and checks
 * the formatted caption.
 */
#include "graph/scale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ZoomCase {
    const char* name;
    double lowest;
    double highest;
    double half_range;
    const char* top;
    const char* bottom;
};

void PrintTo(const ZoomCase& c, std::ostream* out) {
    *out << c.name;
}

class Zoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(Zoom, HalfRangeAndLabelTexts) {
    const ZoomCase& c = GetParam();
    // As the rows expect, a spread of 2 or less keeps the full half range of 50, and a wider one
    // gets 1.05 times the larger distance from 0: -20 and 0 give 21, so the labels read 71 % and
    // 29 %.
    double half_range = zoom_half_range(c.lowest, c.highest);
    EXPECT_DOUBLE_EQ(half_range, c.half_range);
    char text[SCALE_TEXT_SIZE];
    format_scale_label(top_scale_value(half_range), text);
    EXPECT_STREQ(text, c.top);
    format_scale_label(bottom_scale_value(half_range), text);
    EXPECT_STREQ(text, c.bottom);
}

// Extremes are loads minus 50, as the history holds them.
const ZoomCase ZOOM_CASES[] = {
    {"Flat", 0.0, 0.0, 50.0, "100 %", "0 %"},
    {"SpreadOfExactlyTwo", 0.0, 2.0, 50.0, "100 %", "0 %"},
    {"JustOverTwo", 0.0, 2.001, 2.10105, "52 %", "48 %"},
    {"Steady53", 0.0, 3.0, 3.15, "53 %", "47 %"},
    {"LowSideLarger", -20.0, 0.0, 21.0, "71 %", "29 %"},
    {"From48To51", -2.0, 1.0, 2.1, "52 %", "48 %"},
    {"FullScale", -50.0, 50.0, 52.5, "103 %", "-2 %"},
    // 50.5 - 51.45 is -0.95: rounded half up it is -1, cut toward zero 0.
    {"OnePercent", -49.0, 0.0, 51.45, "101 %", "-1 %"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Zoom, ::testing::ValuesIn(ZOOM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaptionCase {
    double elapsed_seconds;
    double refresh_interval;
    const char* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
    *out << c.elapsed_seconds << " s elapsed at " << c.refresh_interval << " s";
}

class Caption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Caption, NamesTheMinutesUpToWhatAFullGraphSpans) {
    const CaptionCase& c = GetParam();
    char text[CAPTION_TEXT_SIZE];
    format_caption(caption_minutes(c.elapsed_seconds, c.refresh_interval), text);
    EXPECT_STREQ(text, c.caption);
}

// Minutes are the elapsed seconds over 60, cut down and at least one, capped at 200 refreshes:
// 100000 s at 20 s is held to 4000 s, 66 minutes.
const CaptionCase CAPTION_CASES[] = {
    {0.0, 20.0, "System phiysical memory load (last minute):"},
    {119.9, 20.0, "System phiysical memory load (last minute):"},
    {120.0, 20.0, "System phiysical memory load (last 2 minutes):"},
    {10000.0, 1.0, "System phiysical memory load (last 3 minutes):"},
    {3959.0, 20.0, "System phiysical memory load (last 65 minutes):"},
    {100000.0, 20.0, "System phiysical memory load (last 66 minutes):"},
    {100000.0, 60.0, "System phiysical memory load (last 200 minutes):"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Caption, ::testing::ValuesIn(CAPTION_CASES));

}  // namespace
