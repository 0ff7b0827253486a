/*
 * Reads every path in order through one log_segments, so a name's series go on across files while
 * each file still begins a run of its own. Stops at the first file that cannot be read or is no
 * log, saying why on standard error. finish_segments runs only after the last file.
 */
#include "cli/logs/read_logs.h"

#include "cli/text/diagnostic.h"
#include "platform/file_names.h"
#include "platform/size_units.h"

#include <cerrno>

static void report_unreadable(const std::string& path, const log_reading& reading) {
    if (reading.unreadable_lines == 0)
        return;
    print_diagnostic("%s: %ld line%s not read, the first at line %ld%s", path.c_str(), reading.unreadable_lines,
                     reading.unreadable_lines == 1 ? "" : "s", reading.first_unreadable_line,
                     reading.torn_last_line ? "; the last line is torn" : "");
}

bool read_logs(const std::vector<std::string>& paths, const sample_taker& take) {
    log_segments segments;
    bool any_record = false;
    for (const std::string& path : paths) {
        // Hands on what the previous file left held and opens a new run, so no segment spans two
        // files.
        start_file(segments, take);
        log_reading reading;
        const bool read = read_log_file(
            path,
            [&](line_kind kind, const log_record& record) {
                any_record = any_record || kind == line_kind::record;
                segment_line(segments, kind, record, take);
            },
            reading);
        if (!read) {
            print_diagnostic("can't read %s: %s", path.c_str(), file_error_text(path, errno).c_str());
            return false;
        }
        if (reading.not_a_log) {
            print_diagnostic("%s is not a KELDA log: no header or log line in its first %lld MB", path.c_str(),
                             NOT_A_LOG_BYTES / static_cast<long long>(BYTES_PER_MEGABYTE));
            return false;
        }
        report_unreadable(path, reading);
    }
    // Samples held for reordering would otherwise never reach take.
    finish_segments(segments, take);
    if (!any_record) {
        // One path names the file ("x.log holds"); several read "the logs hold".
        const std::string named = paths.size() == 1 ? paths[0] : "the logs";
        print_diagnostic("%s hold%s no log lines", named.c_str(), paths.size() == 1 ? "s" : "");
    }
    return any_record;
}
