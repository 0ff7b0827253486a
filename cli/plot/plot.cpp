#include "cli/plot/plot.h"

#include "cli/files/replace_file.h"
#include "cli/logs/read_logs.h"
#include "cli/plot/plot_lines.h"
#include "cli/plot/svg_plot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

exit_status run_plot(const plot_options& options) {
    plot_lines plot;
    plot.totals_drawn = options.totals;
    if (!read_logs({options.log_path}, [&](const series_sample& sample) { add_plot_sample(plot, sample); }))
        return exit_status::failure;
    // Replaced whole, so a browser reloading it never shows half a picture.
    if (!replace_file(options.svg_path, svg_plot(plot))) {
        print_diagnostic("can't write %s: %s", options.svg_path.c_str(), std::strerror(errno));
        return exit_status::failure;
    }
    print_text(stdout, "%s\n", options.svg_path.c_str());
    return exit_status::ok;
}
