// The graph's vertical scale: how far it zooms around the 50 % line, and the
// texts of its outer labels and of the caption above it.
#pragma once

#include <cstddef>

// The caption while the graph spans a minute or less; the monitor window
// starts with it.
extern const char ONE_MINUTE_CAPTION[];

// "-2 %" up to "103 %", and the caption with a three-digit number.
constexpr int SCALE_TEXT_SIZE = 8;
constexpr int CAPTION_TEXT_SIZE = 64;

// The half-range of the chart's bounds, from the extremes of the shown
// history (load minus 50; `lowest` <= 0 <= `highest`).
double zoom_half_range(double lowest, double highest);
// The loads, in whole percent, that the top and bottom labels name.
int top_scale_value(double half_range);
int bottom_scale_value(double half_range);
// How many minutes the caption names; 1 or less means the one-minute caption.
int caption_minutes(double elapsed_seconds, double refresh_interval);

void format_scale_label(int value, char (&text)[SCALE_TEXT_SIZE]);
void format_caption(int minutes, char (&text)[CAPTION_TEXT_SIZE]);
