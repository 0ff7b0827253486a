// Reads logs as report and plot do, into series and segments, and keeps
// nothing of them: what reading costs before either command does its own
// work (bench/report_speed).
#include "cli/logs/read_logs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> paths(argv + 1, argv + argc);
    size_t samples = 0;
    size_t series = 0;
    if (!read_logs(paths, [&](const series_sample& sample) {
            ++samples;
            series = std::max(series, sample.series + 1);
        }))
        return 1;
    std::printf("%zu samples of %zu series\n", samples, series);
    return 0;
}
