// Times the program's scan, the limit loop over /proc and the other tools
// that find processes by name on one process table, in interleaved rounds,
// and prints one line of medians a tool for bench/compare to tabulate.
//
// usage: kelda_scan_compare EXTRA ROUNDS CROWD_PROGRAM MATCH_PROGRAM PSUTIL_SCRIPT
//   starts EXTRA sleeping copies of CROWD_PROGRAM and one of MATCH_PROGRAM,
//   whose file name is the name every tool looks for.
// kelda_scan_compare --count ours|limit NAME   (run by itself under callgrind)
#include "limit_scan.h"
#include "outside_tools.h"
#include "proclog/log_format.h"
#include "proclog/process_scan.h"
#include "sleeping_children.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int WARM_UP_ROUNDS = 2;
const unsigned ORDER_SEED = 1;
const double MS_PER_SECOND = 1000.0;
const double NS_PER_MS = 1e6;
const char COUNTED_FUNCTION[] = "*counted_scan_*";
const char COUNT_OPTION[] = "--count";
// The quartiles, read from the sorted samples.
const double LOWER_QUARTILE = 0.25;
const double UPPER_QUARTILE = 0.75;

enum tool { OURS, LIMIT, PS, PGREP, PIDOF, PSUTIL, TOOL_COUNT };
const char* const TOOL_NAMES[TOOL_COUNT] = {"ours", "limit", "ps", "pgrep", "pidof", "psutil"};

std::string typed_name;
std::vector<int> processes_seen;

double thread_cpu_ms() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * MS_PER_SECOND + static_cast<double>(now.tv_nsec) / NS_PER_MS;
}

// What a tick of the window program makes: the records and their lines.
static void scan_and_form_lines(const char* name, std::vector<process_record>& records, std::string& log_text) {
    scan_processes(name, records);
    append_log_lines(log_text, records, log_format::table);
}

void scan_ours() {
    std::vector<process_record> records;
    std::string log_text;
    scan_and_form_lines(typed_name.c_str(), records, log_text);
    if (log_text.empty())
        std::fprintf(stderr, "our scan did not find %s\n", typed_name.c_str());
}

void scan_limit() {
    unsigned long long resident_pages = 0;
    processes_seen.push_back(limit_scan(typed_name.c_str(), resident_pages));
    if (resident_pages == 0)
        std::fprintf(stderr, "the limit loop did not find %s\n", typed_name.c_str());
}

double time_in_process(void (*scan)()) {
    double started = thread_cpu_ms();
    scan();
    return thread_cpu_ms() - started;
}

double time_tool(tool which) {
    char* name = const_cast<char*>(typed_name.c_str());
    switch (which) {
    case OURS: return time_in_process(scan_ours);
    case LIMIT: return time_in_process(scan_limit);
    case PS: {
        char* argv[] = {const_cast<char*>("ps"), const_cast<char*>("-e"), const_cast<char*>("-o"),
                        const_cast<char*>("pid=,comm=,rss="), nullptr};
        return tool_cpu_ms(argv);
    }
    case PGREP: {
        char* argv[] = {const_cast<char*>("pgrep"), const_cast<char*>("-x"), name, nullptr};
        return tool_cpu_ms(argv);
    }
    case PIDOF: {
        char* argv[] = {const_cast<char*>("pidof"), name, nullptr};
        return tool_cpu_ms(argv);
    }
    default: return psutil_scan_ms();
    }
}

double quantile(std::vector<double> samples, double fraction) {
    if (samples.empty())
        return -1.0;
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<size_t>(std::lround(fraction * static_cast<double>(samples.size() - 1)))];
}

// The function callgrind counts is entered once, after a warm-up scan that
// has filled the caches, grown the buffers and bound the library calls, as in
// a long run. It scans and forms the lines, as a tick does, and the empty statement
// after the call keeps it from becoming a jump that callgrind would not see
// return.
[[gnu::noinline]] void counted_scan_ours(std::vector<process_record>& records, std::string& log_text) {
    scan_and_form_lines(typed_name.c_str(), records, log_text);
    asm volatile("" ::: "memory");
}
[[gnu::noinline]] int counted_scan_limit(unsigned long long& resident_pages) {
    const int processes = limit_scan(typed_name.c_str(), resident_pages);
    asm volatile("" ::: "memory");
    return processes;
}

int count_one_scan(const char* which, const char* name) {
    typed_name = name;
    std::vector<process_record> records;
    std::string log_text;
    unsigned long long resident_pages = 0;
    if (std::strcmp(which, "ours") == 0) {
        scan_and_form_lines(name, records, log_text);
        records.clear();
        log_text.clear();
        counted_scan_ours(records, log_text);
        return log_text.empty() ? 1 : 0;
    }
    (void)limit_scan(name, resident_pages);
    resident_pages = 0;
    return counted_scan_limit(resident_pages) > 0 && resident_pages > 0 ? 0 : 1;
}

unsigned long long instructions_of(const char* which) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 0;
    self[length] = '\0';
    char* argv[] = {self, const_cast<char*>(COUNT_OPTION), const_cast<char*>(which),
                    const_cast<char*>(typed_name.c_str()), nullptr};
    return callgrind_instructions(argv, COUNTED_FUNCTION);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], COUNT_OPTION) == 0)
        return count_one_scan(argv[2], argv[3]);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s EXTRA ROUNDS CROWD_PROGRAM MATCH_PROGRAM PSUTIL_SCRIPT\n", argv[0]);
        return 2;
    }
    int extra = std::atoi(argv[1]);
    int rounds = std::max(1, std::atoi(argv[2]));
    const char* match_program = argv[4];
    const char* slash = std::strrchr(match_program, '/');
    typed_name = slash ? slash + 1 : match_program;

    sleeping_children crowd(extra, argv[3]);
    sleeping_children match(1, match_program);
    if (crowd.size() != extra || match.size() != 1) {
        std::fprintf(stderr, "could start only %d of %d sleeping processes\n", crowd.size(), extra);
        return 1;
    }
    if (!start_psutil_scanner(argv[5], typed_name.c_str())) {
        std::fprintf(stderr, "could not start the psutil scanner\n");
        return 1;
    }

    std::vector<double> samples[TOOL_COUNT];
    // A tool that runs right after another finds the kernel's caches of
    // /proc warmed for it, and the processor's caches filled with the
    // other's work. A fresh order every round, from a fixed seed so that
    // runs repeat, lets each tool follow each other one in turn.
    std::vector<tool> order;
    for (int which = 0; which < TOOL_COUNT; ++which)
        order.push_back(static_cast<tool>(which));
    std::mt19937 shuffler(ORDER_SEED);
    for (int round = 0; round < WARM_UP_ROUNDS + rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (tool which : order) {
            double ms = time_tool(which);
            if (round >= WARM_UP_ROUNDS && ms >= 0.0)
                samples[which].push_back(ms);
        }
    }
    stop_psutil_scanner();

    std::vector<double> counts(processes_seen.begin(), processes_seen.end());
    int processes = static_cast<int>(quantile(counts, 0.5));
    unsigned long long instructions[TOOL_COUNT] = {instructions_of("ours"), instructions_of("limit")};
    for (int which = 0; which < TOOL_COUNT; ++which)
        std::printf("extra=%d processes=%d tool=%s runs=%zu median_ms=%.4f p25_ms=%.4f p75_ms=%.4f instructions=%llu\n",
                    extra, processes, TOOL_NAMES[which], samples[which].size(), quantile(samples[which], 0.5),
                    quantile(samples[which], LOWER_QUARTILE), quantile(samples[which], UPPER_QUARTILE),
                    instructions[which]);
    return 0;
}
