#pragma once

// The caption while the graph spans a minute or less; the monitor window
// starts with it.
extern const char ONE_MINUTE_CAPTION[];

// The timeout handler behind the graph: samples, redraws, rescales,
// relabels, logs and re-arms itself every refresh_interval seconds.
void refresh_tick(void*);
