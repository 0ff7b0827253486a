// A log's samples as series, one a process and one a name's total, each
// handed on in time order and cut into segments where it stops being one
// continuous line: at a new run (a header, another file), where its own time
// steps back further than a late line can be put back in its place (a
// summer-time change in the table and tab-separated formats, a clock set
// back), and across a gap of more than GAP_INTERVALS of its own intervals.
// Each series is judged by its own lines alone: another writer's interval
// or late lines never cut it. The report and the plot both take their
// samples from here, so they break in the same places.
#pragma once

#include "cli/logs/number_index.h"
#include "cli/logs/stable_list.h"
#include "proclog/log_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A series' interval is the shortest step between two of its samples in
// the run; a sample more than this many intervals after the one before it
// starts a new segment.
constexpr long long GAP_INTERVALS = 3;
// A writer that could not write for a while writes the lines it kept after
// another writer's later ones. A sample up to this many of its series'
// intervals older than the newest is put back in its place; one older
// still is time stepping back.
constexpr long long REORDER_INTERVALS = 3;
// One scan's lines are one tick, whatever seconds a slow scan gave them:
// lines whose processes have not repeated and whose times lie at most this
// far after the tick's first.
constexpr long long TICK_SPREAD_SECONDS = 1;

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
    // The time in local seconds: as the line shows it, except in a run of
    // lines that give their offset from UTC (CSV), which all count in the
    // offset of the run's first line, so that a change of summer time is no
    // step. A series' samples come in this time's order within a segment;
    // a total has the time of its name's first line in the tick.
    long long local_seconds;
    uint64_t kilobytes;
    // Runs are numbered from 0; a log that begins without a header begins
    // with run 0 all the same.
    int run;
    bool starts_segment;
    // The private memory where the log has it (CSV); for a total, the sum
    // over its processes, absent when one of them lacks it.
    std::optional<uint64_t> private_kilobytes = std::nullopt;
    // The offset from UTC, in seconds, that local_seconds counts in, where
    // the lines give theirs (CSV): the run's first line's.
    std::optional<int> utc_offset_seconds = std::nullopt;
    // Names are numbered from 0 in order of first sight: the processes of a
    // name share its number with its total.
    size_t name_number = 0;
};

using sample_taker = std::function<void(const series_sample&)>;

// What the cutting keeps between lines: the tick being read, each name's
// share of it, and each series' samples not yet handed on.
struct log_segments {
    struct held_sample {
        long long seconds;
        uint64_t kilobytes;
        std::optional<uint64_t> private_kilobytes;
        int processes;
    };
    // In time order from `first`, the samples that a late one may still
    // come before; those before it are handed on, and dropped a few at a
    // time.
    struct held_queue {
        std::vector<held_sample> samples;
        size_t first = 0;
    };
    // The small fields side by side: a log of many processes holds one of
    // these for each, and one for each name's total.
    struct series_state {
        // Its name's number among `names`.
        size_t name_number = 0;
        uint32_t pid = 0;
        // The run that its samples belong to; -1 before its first.
        int run = -1;
        // The tick in which the series last had a line; -1 before its first.
        long last_tick = -1;
        bool total = false;
        bool holding_listed = false;
        // The last sample handed on since the run began or time stepped back.
        bool handed_any = false;
        long long last_seconds = 0;
        // Of this run: the newest time read, and the shortest step between
        // neighbouring samples, 0 while unknown.
        long long newest_seconds = 0;
        long long interval = 0;
        // Made when a second sample is held, and kept: a log of many
        // processes holds a state for each, mostly holding one sample.
        std::unique_ptr<held_queue> queue;
        // The one sample held while there is no other, kept here and not in
        // the queue.
        std::optional<held_sample> lone;
    };
    struct name_state {
        std::string text;
        size_t total_series = 0;
        // The latest tick that held the name, when it began, and when the
        // one before it began.
        long tick = -1;
        long long tick_seconds = 0;
        bool earlier_tick_known = false;
        long long earlier_tick_seconds = 0;
        // Its sum in that tick, from the time of its first line there.
        long long first_seconds = 0;
        uint64_t kilobytes = 0;
        std::optional<uint64_t> private_kilobytes;
        int processes = 0;
    };
    struct tick_line {
        size_t series;
        long long seconds;
        uint64_t kilobytes;
        std::optional<uint64_t> private_kilobytes;
    };
    number_index name_numbers;
    stable_list<name_state> names;
    // The name looked up last, which the next line mostly shares.
    size_t last_name = 0;
    // A process series by its name's number and its pid.
    number_index process_series;
    stable_list<series_state> series;
    // Series that have held samples since the run began.
    std::vector<size_t> holding;
    // The tick being read: its lines, its names in order of first sight.
    std::vector<tick_line> tick;
    std::vector<size_t> tick_names;
    long long tick_seconds = 0;
    long tick_number = 0;
    int run = 0;
    // A header or a record has been read in this run: the next header
    // begins another.
    bool run_has_lines = false;
    bool in_header = false;
    // The offset from UTC that the run's clock counts in, from its first
    // line that gives one.
    std::optional<int> run_utc_offset;
};

// Feeds one line of the log, in file order.
void segment_line(log_segments& segments, line_kind kind, const log_record& record, const sample_taker& take);
// The next file continues the series, in a run of its own.
void start_file(log_segments& segments, const sample_taker& take);
// Hands on every sample still held.
void finish_segments(log_segments& segments, const sample_taker& take);
