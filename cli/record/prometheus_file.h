// The current figures in the Prometheus text format, for the node
// exporter's textfile collector.
#pragma once

#include "proclog/process_record.h"

#include <string>
#include <vector>

// The memory load; for each typed name, the count of its processes and
// their working sets and private memory together (0 when none runs, so that
// an alert can see a name vanish); and a working-set and a private-memory
// sample for each record of the tick; each metric with its HELP and TYPE
// lines, and every sample labelled recorder="`recorder`", so that the files
// of two recorders in one collector's folder never hold the same series.
std::string prometheus_text(const std::string& recorder, double memory_load_percent,
                            const std::vector<std::string>& typed_names, const std::vector<process_record>& records);

// The recorder label of a metrics file: its name without its folder and
// its ".prom" ("kelda-web" for /var/lib/node-exporter/kelda-web.prom).
std::string recorder_of(const std::string& metrics_path);
