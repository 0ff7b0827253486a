// The current figures in the Prometheus text format, for the node
// exporter's textfile collector.
#pragma once

#include "proclog/process_record.h"

#include <string>
#include <vector>

// The memory load and one working-set sample for each record of one tick,
// with their HELP and TYPE lines.
std::string prometheus_text(double memory_load_percent, const std::vector<process_record>& records);
