#include "cli/record/prometheus_file.h"

#include "cli/text/text_escape.h"
#include "proclog/name_match.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

static const char LOAD_METRIC[] = "# HELP kelda_memory_load_percent Physical memory in use, in percent of the total.\n"
                                  "# TYPE kelda_memory_load_percent gauge\n";
static const char PROCESSES_METRIC[] = "# HELP kelda_processes Processes running with each recorded name.\n"
                                       "# TYPE kelda_processes gauge\n";
static const char NAME_WORKING_SET_METRIC[] =
    "# HELP kelda_name_working_set_bytes Working set (resident memory) of all the processes of each recorded name "
    "together.\n"
    "# TYPE kelda_name_working_set_bytes gauge\n";
static const char NAME_PRIVATE_METRIC[] =
    "# HELP kelda_name_private_bytes Private memory (anonymous and swapped; on Windows private bytes) of all the "
    "processes of each recorded name together.\n"
    "# TYPE kelda_name_private_bytes gauge\n";
static const char WORKING_SET_METRIC[] =
    "# HELP kelda_process_working_set_bytes Working set (resident memory) of each process with the recorded name.\n"
    "# TYPE kelda_process_working_set_bytes gauge\n";
static const char PRIVATE_METRIC[] =
    "# HELP kelda_process_private_bytes Private memory (anonymous and swapped; on Windows private bytes) of each "
    "process with the recorded name.\n"
    "# TYPE kelda_process_private_bytes gauge\n";
static const char METRICS_EXTENSION[] = ".prom";
static const int NUMBER_SIZE = 32;

static std::string unsigned_number(uint64_t value) {
    char number[NUMBER_SIZE];
    std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(value));
    return number;
}

std::string recorder_of(const std::string& metrics_path) {
    std::string name = std::filesystem::path(metrics_path).filename().string();
    const size_t extension = sizeof METRICS_EXTENSION - 1;
    if (name.size() > extension && name.compare(name.size() - extension, extension, METRICS_EXTENSION) == 0)
        name.erase(name.size() - extension);
    return name;
}

// What each typed name's processes come to together.
struct name_sums {
    uint64_t processes = 0;
    uint64_t working_set_bytes = 0;
    uint64_t private_bytes = 0;
};

static std::vector<name_sums> sums_by_name(const std::vector<std::string>& typed_names,
                                           const std::vector<process_record>& records) {
    std::vector<name_sums> sums(typed_names.size());
    for (size_t k = 0; k < typed_names.size(); ++k) {
        for (const process_record& record : records) {
            if (process_name_matches(record.name, typed_names[k].c_str())) {
                ++sums[k].processes;
                sums[k].working_set_bytes += record.working_set_bytes;
                sums[k].private_bytes += record.private_bytes;
            }
        }
    }
    return sums;
}

std::string prometheus_text(const std::string& recorder, double memory_load_percent,
                            const std::vector<std::string>& typed_names, const std::vector<process_record>& records) {
    const std::string recorder_label = "recorder=\"" + prometheus_label_escaped(recorder) + "\"";
    char number[NUMBER_SIZE];
    std::snprintf(number, sizeof number, "%g", memory_load_percent);
    std::string text = LOAD_METRIC;
    text += "kelda_memory_load_percent{" + recorder_label + "} " + number + "\n";
    const std::vector<name_sums> sums = sums_by_name(typed_names, records);
    const auto name_metric = [&](const char* metric, const char* help, uint64_t name_sums::*figure) {
        text += help;
        for (size_t k = 0; k < typed_names.size(); ++k)
            text += std::string(metric) + "{name=\"" + prometheus_label_escaped(typed_names[k]) + "\"," +
                    recorder_label + "} " + unsigned_number(sums[k].*figure) + "\n";
    };
    name_metric("kelda_processes", PROCESSES_METRIC, &name_sums::processes);
    name_metric("kelda_name_working_set_bytes", NAME_WORKING_SET_METRIC, &name_sums::working_set_bytes);
    name_metric("kelda_name_private_bytes", NAME_PRIVATE_METRIC, &name_sums::private_bytes);
    const auto process_metric = [&](const char* metric, const char* help, uint64_t process_record::*figure) {
        text += help;
        for (const process_record& record : records)
            text += std::string(metric) + "{name=\"" + prometheus_label_escaped(record.name) + "\",pid=\"" +
                    std::to_string(record.pid) + "\"," + recorder_label + "} " + unsigned_number(record.*figure) + "\n";
    };
    process_metric("kelda_process_working_set_bytes", WORKING_SET_METRIC, &process_record::working_set_bytes);
    process_metric("kelda_process_private_bytes", PRIVATE_METRIC, &process_record::private_bytes);
    return text;
}
