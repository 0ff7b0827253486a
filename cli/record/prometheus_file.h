// The current figures in the Prometheus text format, for the node
// exporter's textfile collector.
#pragma once

#include "proclog/process_record.h"

#include <string>
#include <vector>

// The memory load; for each typed name, the count of its processes and
// their working sets together (0 and 0 when none runs, so that an alert can
// see a name vanish); and one working-set sample for each record of the
// tick; each metric with its HELP and TYPE lines.
std::string prometheus_text(double memory_load_percent, const std::vector<std::string>& typed_names,
                            const std::vector<process_record>& records);
