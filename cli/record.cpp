/*
 * Runs recording: each tick writes the log and, when a metrics path is set, replaces the metrics
 * file from the same records, then waits until the next due time or a stop request.
 */
#include "cli/record.h"

#include "cli/prometheus_file.h"
#include "cli/replace_file.h"
#include "platform/system_services.h"
#include "proclog/log_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using steady = std::chrono::steady_clock;

static void publish_metrics(const command_line& options, const std::vector<process_record>& records) {
    // A failed replace is only reported, with errno's text; the tick and the run go on.
    if (!replace_file(options.prometheus_path, prometheus_text(memory_load_percent(), records)))
        std::fprintf(stderr, "kelda-log: can't write %s: %s\n", options.prometheus_path.c_str(), std::strerror(errno));
}

static void record_tick(const command_line& options, log_file& log, std::vector<process_record>& records) {
    const log_write_result result = write_log(log, options.process_name.c_str(), options.tab_separated, records);
    if (result != log_write_result::written)
        std::fprintf(stderr, "%s\n", LOG_ERROR_TEXT);
    if (options.prometheus_path.empty())
        return;
    publish_metrics(options, records);
}

int run_record(const command_line& options) {
    log_file log{options.log_path};
    std::vector<process_record> records;
    hold_stop_requests();
    const steady::duration interval = std::chrono::seconds(options.interval_seconds);
    steady::time_point due = steady::now();
    for (long tick = 1;; ++tick) {
        record_tick(options, log, records);
        // Ticks are counted from 1, so a tick count of 0 is never reached and such a run ends only
        // on a stop request.
        if (tick == options.tick_count)
            return 0;
        // Measured from when this tick was due, so the period does not
        // drift; a tick that outlasted the interval starts it anew.
        const steady::time_point now = steady::now();
        due += interval;
        // With a 10 s interval, a tick due at 0 that takes 3 s waits 7 s; one that takes 12 s
        // finds 10 already past, so due becomes 22 and it waits a full 10 s.
        if (due <= now)
            due = now + interval;
        if (wait_for_stop_request(std::chrono::duration<double>(due - now).count()))
            return 0;
    }
}
