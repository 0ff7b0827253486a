#include "cli/record/record.h"

#include "cli/files/replace_file.h"
#include "cli/record/prometheus_file.h"
#include "platform/memory_load.h"
#include "platform/stop_requests.h"
#include "proclog/log_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

// What the run has told the user so far.
struct record_state {
    log_file log;
    std::vector<process_record> records;
    // A name that has matched nothing yet is said once.
    std::vector<bool> matched;
    std::vector<bool> told;
};

// The metrics are written under a new name in their folder and renamed into
// place, so the folder must take a new file. Only trying it tells, whatever
// the permissions say (an access list, a read-only mount, root); the probe is
// such a temporary copy, which the collector passes by.
static bool metrics_folder_takes_files(const std::string& path, std::string& problem) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) {
        problem = "the folder " + folder.string() + " does not exist";
        return false;
    }
    if (!fs::is_directory(status)) {
        problem = folder.string() + " is not a folder";
        return false;
    }
    std::string probe;
    std::FILE* file = create_temporary_beside(path, probe);
    if (file == nullptr) {
        problem = "the folder " + folder.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
}

static std::string recorder_label(const record_options& options) {
    return options.recorder_label.empty() ? recorder_of(options.prometheus_path) : options.recorder_label;
}

static void publish_metrics(const record_options& options, const std::vector<process_record>& records) {
    const std::string text =
        prometheus_text(recorder_label(options), memory_load_percent(), options.process_names, records);
    if (!replace_file(options.prometheus_path, text))
        print_diagnostic("can't write %s: %s", options.prometheus_path.c_str(), std::strerror(errno));
}

// At a clean end the metrics go with the recorder: figures left behind
// would tell the collector that processes still run which may have ended,
// and a file rewritten without them would claim every name gone. With no
// file the collector's series end, as a scrape of a stopped exporter's do;
// a recorder that dies leaves its file, which then ages, and the rules'
// stale-file alert sees that.
static exit_status end_recording(const record_options& options) {
    if (!options.prometheus_path.empty() && std::remove(options.prometheus_path.c_str()) != 0 && errno != ENOENT)
        print_diagnostic("can't remove %s: %s", options.prometheus_path.c_str(), std::strerror(errno));
    return exit_status::ok;
}

static void tell_unmatched_names(const record_options& options, record_state& state) {
    for (size_t k = 0; k < options.process_names.size(); ++k) {
        if (state.matched[k])
            continue;
        for (const process_record& record : state.records)
            state.matched[k] = state.matched[k] || process_name_matches(record.name, options.process_names[k].c_str());
        if (!state.matched[k] && !state.told[k]) {
            print_diagnostic("no process named \"%s\" is running yet; recording goes on",
                             options.process_names[k].c_str());
            state.told[k] = true;
        }
    }
}

// The log's write scans, also when the file cannot take the lines; without a
// log the tick scans by itself.
static void record_tick(const record_options& options, record_state& state) {
    // Private memory is read only where it goes: the comma-separated lines
    // and the metrics.
    const bool with_private = has_private_memory(options.format) || !options.prometheus_path.empty();
    const typed_names wanted(options.process_names,
                             with_private ? memory_figures::with_private : memory_figures::working_set);
    if (options.log_path.empty()) {
        state.records.clear();
        scan_processes(wanted, state.records);
    } else if (write_log(state.log, wanted, options.format, state.records) != log_write_result::written) {
        std::fprintf(stderr, "%s\n", LOG_ERROR_TEXT);
    }
    tell_unmatched_names(options, state);
    if (!options.prometheus_path.empty())
        publish_metrics(options, state.records);
}

exit_status run_record(const record_options& options) {
    std::string problem;
    if (!options.prometheus_path.empty() && !metrics_folder_takes_files(options.prometheus_path, problem)) {
        print_diagnostic("can't write metrics to %s: %s", options.prometheus_path.c_str(), problem.c_str());
        return exit_status::failure;
    }
    record_state state{log_file{options.log_path},
                       {},
                       std::vector<bool>(options.process_names.size()),
                       std::vector<bool>(options.process_names.size())};
    hold_stop_requests();
    const steady::duration interval = std::chrono::seconds(options.interval_seconds);
    steady::time_point due = steady::now();
    for (long tick = 1;; ++tick) {
        record_tick(options, state);
        if (tick == options.tick_count)
            return end_recording(options);
        // Measured from when this tick was due, so the period does not
        // drift; a tick that outlasted the interval starts it anew.
        const steady::time_point now = steady::now();
        due += interval;
        if (due <= now)
            due = now + interval;
        if (wait_for_stop_request(std::chrono::duration<double>(due - now).count()))
            return end_recording(options);
    }
}
