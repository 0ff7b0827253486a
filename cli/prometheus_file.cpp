/*
 * Builds the textfile-collector text for one tick: the memory-load gauge first, then one
 * working-set sample per record, labelled by name and pid, with each metric's HELP and TYPE lines
 * ahead of its samples.
 */
#include "cli/prometheus_file.h"

#include "cli/text_escape.h"

#include <cstdint>
#include <cstdio>

static const char LOAD_METRIC[] = "# HELP kelda_memory_load_percent Physical memory in use, in percent of the total.\n"
                                  "# TYPE kelda_memory_load_percent gauge\n";
static const char WORKING_SET_METRIC[] =
    "# HELP kelda_process_working_set_bytes Working set (resident memory) of each process with the recorded name.\n"
    "# TYPE kelda_process_working_set_bytes gauge\n";
static const int NUMBER_SIZE = 32;

std::string prometheus_text(double memory_load_percent, const std::vector<process_record>& records) {
    char number[NUMBER_SIZE];
    std::string text = LOAD_METRIC;
    // %g keeps six significant digits, so 12.3456789 is written 12.3457.
    std::snprintf(number, sizeof number, "%g", memory_load_percent);
    text += std::string("kelda_memory_load_percent ") + number + "\n";
    text += WORKING_SET_METRIC;
    for (const process_record& record : records) {
        std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(record.working_set_bytes));
        // The name is escaped for a label value; with no records, the working-set metric has its
        // header lines and no samples.
        text += "kelda_process_working_set_bytes{name=\"" + prometheus_label_escaped(record.name) + "\",pid=\"" +
                std::to_string(record.pid) + "\"} " + number + "\n";
    }
    return text;
}
