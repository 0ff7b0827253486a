#include "cli/record.h"

#include "cli/prometheus_file.h"
#include "cli/replace_file.h"
#include "platform/system_services.h"
#include "proclog/log_file.h"
#include "proclog/process_scan.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

using steady = std::chrono::steady_clock;

static void publish_metrics(const command_line& options, bool log_written) {
    // The tick's lines normally come from the log write; when it failed they
    // may be missing, and the metrics must not claim the processes are gone.
    std::string lines = log_text;
    if (!log_written) {
        lines.clear();
        scan_processes(options.process_name.c_str(), lines, true);
    }
    if (!replace_file(options.prometheus_path, prometheus_text(memory_load_percent(), lines)))
        std::fprintf(stderr, "kelda-log: can't write %s: %s\n", options.prometheus_path.c_str(), std::strerror(errno));
}

static void record_tick(const command_line& options) {
    bool written = write_log(options.process_name.c_str(), options.tab_separated);
    if (!written)
        std::fprintf(stderr, "%s\n", LOG_ERROR_TEXT);
    if (!options.prometheus_path.empty())
        publish_metrics(options, written);
}

int run_record(const command_line& options) {
    log_file_path = options.log_path.c_str();
    hold_stop_requests();
    const steady::duration interval = std::chrono::seconds(options.interval_seconds);
    steady::time_point due = steady::now();
    for (long tick = 1;; ++tick) {
        record_tick(options);
        if (tick == options.tick_count)
            return 0;
        // Measured from when this tick was due, so the period does not
        // drift; a tick that outlasted the interval starts it anew.
        const steady::time_point now = steady::now();
        due += interval;
        if (due <= now)
            due = now + interval;
        if (wait_for_stop_request(std::chrono::duration<double>(due - now).count()))
            return 0;
    }
}
