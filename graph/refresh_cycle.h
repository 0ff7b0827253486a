#pragma once

// The timeout handler behind the graph: samples, redraws, rescales,
// relabels, logs and re-arms itself every refresh_interval seconds.
void refresh_tick(void*);
