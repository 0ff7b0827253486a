// The current figures in the Prometheus text format, for the node
// exporter's textfile collector.
#pragma once

#include <string>

// The memory load and one working-set sample per line of `log_lines` (one
// tick's lines in either format), with their HELP and TYPE lines.
std::string prometheus_text(double memory_load_percent, const std::string& log_lines);
