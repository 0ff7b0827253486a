// A log's samples as series, one a process and one a name's total, each cut
// into segments where it stops being one continuous line: at a new run (a
// header), where time steps back (a summer-time change, a clock set back)
// and across a gap of more than GAP_INTERVALS intervals. The report and the
// plot both take their samples from here, so they break in the same places.
#pragma once

#include "proclog/log_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A run's interval is the shortest step between two of its ticks so far; a
// series whose next sample comes more than this many intervals after its
// last starts a new segment.
constexpr long long GAP_INTERVALS = 3;

struct series_sample {
    // Series are numbered from 0 in order of first sight, processes and
    // totals alike.
    size_t series;
    const std::string& name;
    // The process; 0 for a total.
    uint32_t pid;
    // The sum over the name's processes at one tick.
    bool total;
    // For a total, the count of processes summed.
    int processes;
    long long local_seconds;
    uint64_t kilobytes;
    // Runs are numbered from 0; a log that begins without a header begins
    // with run 0 all the same.
    int run;
    bool starts_segment;
    // The private memory (for a total, the sum over the same processes),
    // where the log holds it.
    std::optional<uint64_t> private_kilobytes = std::nullopt;
};

using sample_taker = std::function<void(const series_sample&)>;

// What the cutting keeps between lines: the tick being read, and each
// series' last sample.
struct log_segments {
    struct series_state {
        // The key in the map that numbered the series.
        const std::string* name = nullptr;
        uint32_t pid = 0;
        bool total = false;
        long long last_seconds = 0;
        int last_run = 0;
        long last_epoch = 0;
        // The tick in which the series last had a record.
        long last_tick = -1;
        bool sampled = false;
    };
    std::map<std::pair<std::string, uint32_t>, size_t> process_series;
    std::map<std::string, size_t> total_series;
    std::vector<series_state> series;
    // The records of the tick being read, and the series of each.
    std::vector<log_record> tick;
    std::vector<size_t> tick_series;
    long long tick_seconds = 0;
    long tick_number = 0;
    int run = 0;
    // A header or a record has been read in this run: the next header
    // begins another.
    bool run_has_lines = false;
    // Counts the steps back in time, so that no segment spans one.
    long epoch = 0;
    bool previous_tick_seen = false;
    long long previous_tick_seconds = 0;
    // 0 until the run has two ticks.
    long long interval = 0;
    bool in_header = false;
};

// Feeds one line of the log, in file order.
void segment_line(log_segments& segments, line_kind kind, const log_record& record, const sample_taker& take);
// The next file continues the series, in a run of its own.
void start_file(log_segments& segments, const sample_taker& take);
// Hands on the last tick's samples.
void finish_segments(log_segments& segments, const sample_taker& take);
