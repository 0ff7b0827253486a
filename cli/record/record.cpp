#include "cli/record/record.h"

#include "cli/files/replace_file.h"
#include "cli/record/prometheus_file.h"
#include "platform/memory_load.h"
#include "platform/stop_requests.h"
#include "platform/utf8_names.h"
#include "proclog/log_file.h"
#include "proclog/name_match.h"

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
    // A tick's write got into the file: the log's, which brings in the lines
    // of the ticks before it that it could not take, and the metrics'.
    bool log_written = false;
    bool metrics_written = false;
};

// The metrics are written under a new name in their folder and renamed into
// place, so the folder must take a new file. Only trying it tells, whatever
// the permissions say (an access list, a read-only mount, root); the probe is
// such a temporary copy, which the collector passes by.
static bool metrics_folder_takes_files(const std::string& path, std::string& problem) {
    fs::path folder = path_from_utf8(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) {
        problem = "the folder " + utf8_of_path(folder) + " does not exist";
        return false;
    }
    if (!fs::is_directory(status)) {
        problem = utf8_of_path(folder) + " is not a folder";
        return false;
    }
    std::string probe;
    std::FILE* file = create_temporary_beside(path, probe);
    if (file == nullptr) {
        problem = "the folder " + utf8_of_path(folder) + " cannot be written: " + write_problem(path, errno);
        return false;
    }
    std::fclose(file);
    fs::remove(path_from_utf8(probe), error);
    return true;
}

static bool publish_metrics(const record_options& options, const std::vector<process_record>& records) {
    if (replace_file(options.prometheus_path, prometheus_text(memory_load_percent(), options.process_names, records)))
        return true;
    print_diagnostic("can't write %s: %s", options.prometheus_path.c_str(),
                     write_problem(options.prometheus_path, errno).c_str());
    return false;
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

static void tell_unwritten(const record_options& options, log_write_result result) {
    switch (result) {
    case log_write_result::written: return;
    case log_write_result::busy:
        print_diagnostic("another writer of %s kept its turn through this tick; the lines wait for the next",
                         options.log_path.c_str());
        return;
    case log_write_result::planted_link:
        print_diagnostic("can't write %s: %s", options.log_path.c_str(), PLANTED_LINK_TEXT);
        break;
    default: break;
    }
    print_text(stderr, "%s\n", LOG_ERROR_TEXT);
}

// The log's write scans, also when the file cannot take the lines; without a
// log the tick scans by itself.
static void record_tick(const record_options& options, record_state& state) {
    const typed_names wanted(options.process_names);
    if (options.log_path.empty()) {
        state.records.clear();
        scan_processes(wanted, state.records);
    } else {
        const log_write_result result = write_log(state.log, wanted, options.format, state.records);
        state.log_written = state.log_written || result == log_write_result::written;
        tell_unwritten(options, result);
    }
    tell_unmatched_names(options, state);
    if (!options.prometheus_path.empty() && publish_metrics(options, state.records))
        state.metrics_written = true;
}

// A run whose every tick failed to write a file it was given has recorded
// nothing there, however long it ran. A file that got the header and no line
// (no process of the names ran) holds what there was to record.
static exit_status end_of_recording(const record_options& options, const record_state& state) {
    const bool log_failed = !options.log_path.empty() && !state.log_written;
    const bool metrics_failed = !options.prometheus_path.empty() && !state.metrics_written;
    if (log_failed)
        print_diagnostic("nothing was recorded: no tick could write to %s", options.log_path.c_str());
    if (metrics_failed)
        print_diagnostic("no metrics were kept: no tick could write to %s", options.prometheus_path.c_str());
    return log_failed || metrics_failed ? exit_status::failure : exit_status::ok;
}

// A spreadsheet that imports a tab-separated log takes a cell that begins
// with one of these for a formula.
static const char FORMULA_STARTS[] = "=+-@";

// A logged name is the typed one but for blanks and case, so such a name is
// said before recording starts. The log keeps the name as the system gives
// it: its readers rely on the bytes, and a name is no formula to them.
static void warn_of_formula_names(const record_options& options) {
    if (options.format != log_format::tab_separated)
        return;
    for (const std::string& name : options.process_names) {
        std::string visible = name;
        remove_white_space(visible.data());
        if (visible[0] != '\0' && std::strchr(FORMULA_STARTS, visible[0]) != nullptr)
            print_diagnostic("a spreadsheet that imports this tab-separated log may take the name \"%s\" for a "
                             "formula, as it starts with '%c'; the log keeps the name as it is",
                             name.c_str(), visible[0]);
    }
}

exit_status run_record(const record_options& options) {
    std::string problem;
    if (!options.prometheus_path.empty() && !metrics_folder_takes_files(options.prometheus_path, problem)) {
        print_diagnostic("can't write metrics to %s: %s", options.prometheus_path.c_str(), problem.c_str());
        return exit_status::failure;
    }
    // Another writer's turn may be waited for within the tick, never past it.
    warn_of_formula_names(options);
    record_state state{log_file{options.log_path, options.interval_seconds / 2.0},
                       {},
                       std::vector<bool>(options.process_names.size()),
                       std::vector<bool>(options.process_names.size())};
    hold_stop_requests();
    const steady::duration interval = std::chrono::seconds(options.interval_seconds);
    steady::time_point due = steady::now();
    for (long tick = 1;; ++tick) {
        record_tick(options, state);
        if (tick == options.tick_count)
            return end_of_recording(options, state);
        // Measured from when this tick was due, so the period does not
        // drift; a tick that outlasted the interval starts it anew.
        const steady::time_point now = steady::now();
        due += interval;
        if (due <= now)
            due = now + interval;
        if (wait_for_stop_request(std::chrono::duration<double>(due - now).count()))
            return end_of_recording(options, state);
    }
}
