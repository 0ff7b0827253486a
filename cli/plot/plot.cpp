#include "cli/plot/plot.h"

#include "cli/files/replace_file.h"
#include "cli/logs/read_logs.h"
#include "cli/plot/plot_lines.h"
#include "cli/plot/svg_plot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

static const int FAILURE_STATUS = 1;

int run_plot(const command_line& options) {
    plot_lines plot;
    plot.totals_drawn = options.totals;
    if (!read_logs({options.log_path}, [&](const series_sample& sample) { add_plot_sample(plot, sample); }))
        return FAILURE_STATUS;
    // Replaced whole, so a browser reloading it never shows half a picture.
    if (!replace_file(options.svg_path, svg_plot(plot))) {
        std::fprintf(stderr, "kelda-log: can't write %s: %s\n", options.svg_path.c_str(), std::strerror(errno));
        return FAILURE_STATUS;
    }
    std::printf("%s\n", options.svg_path.c_str());
    return 0;
}
