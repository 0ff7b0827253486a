/*
 * Builds the textfile-collector text for one tick: the memory load, then for each typed name the
 * count of matching processes and their working sets summed, then one working-set sample per
 * record, labelled with its system name and pid. Each metric's HELP and TYPE lines come before its
 * samples, and every sample line ends in a newline.
 */
#include "cli/record/prometheus_file.h"

#include "cli/text/text_escape.h"
#include "proclog/name_match.h"

#include <cstdint>
#include <cstdio>

static const char LOAD_METRIC[] = "# HELP kelda_memory_load_percent Physical memory in use, in percent of the total.\n"
                                  "# TYPE kelda_memory_load_percent gauge\n";
static const char PROCESSES_METRIC[] = "# HELP kelda_processes Processes running with each recorded name.\n"
                                       "# TYPE kelda_processes gauge\n";
static const char NAME_WORKING_SET_METRIC[] =
    "# HELP kelda_name_working_set_bytes Working set (resident memory) of all the processes of each recorded name "
    "together.\n"
    "# TYPE kelda_name_working_set_bytes gauge\n";
static const char WORKING_SET_METRIC[] =
    "# HELP kelda_process_working_set_bytes Working set (resident memory) of each process with the recorded name.\n"
    "# TYPE kelda_process_working_set_bytes gauge\n";
static const int NUMBER_SIZE = 32;

// Formats into a stack buffer wide enough for the 20 digits of any 64-bit value, and returns it as
// a string.
static std::string unsigned_number(uint64_t value) {
    char number[NUMBER_SIZE];
    std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(value));
    return number;
}

std::string prometheus_text(double memory_load_percent, const std::vector<std::string>& typed_names,
                            const std::vector<process_record>& records) {
    char number[NUMBER_SIZE];
    std::string text = LOAD_METRIC;
    std::snprintf(number, sizeof number, "%g", memory_load_percent);
    text += std::string("kelda_memory_load_percent ") + number + "\n";
    // These are zero-filled, so a name that no record matches still gets 0 processes and 0 bytes.
    std::vector<uint64_t> processes(typed_names.size());
    std::vector<uint64_t> bytes(typed_names.size());
    for (size_t k = 0; k < typed_names.size(); ++k) {
        for (const process_record& record : records) {
            // Matching uses process_name_matches, not byte equality, and a record that matches
            // several typed names counts under each. For example, name "a" matched by records of
            // 100 and 200 bytes gives kelda_processes 2 and kelda_name_working_set_bytes 300.
            if (process_name_matches(record.name, typed_names[k].c_str())) {
                ++processes[k];
                bytes[k] += record.working_set_bytes;
            }
        }
    }
    text += PROCESSES_METRIC;
    for (size_t k = 0; k < typed_names.size(); ++k)
        text += "kelda_processes{name=\"" + prometheus_label_escaped(typed_names[k]) + "\"} " +
                unsigned_number(processes[k]) + "\n";
    text += NAME_WORKING_SET_METRIC;
    for (size_t k = 0; k < typed_names.size(); ++k)
        text += "kelda_name_working_set_bytes{name=\"" + prometheus_label_escaped(typed_names[k]) + "\"} " +
                unsigned_number(bytes[k]) + "\n";
    text += WORKING_SET_METRIC;
    for (const process_record& record : records)
        text += "kelda_process_working_set_bytes{name=\"" + prometheus_label_escaped(record.name) + "\",pid=\"" +
                std::to_string(record.pid) + "\"} " + unsigned_number(record.working_set_bytes) + "\n";
    return text;
}
