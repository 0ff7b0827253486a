#include "cli/plot/plot.h"

#include "cli/files/replace_file.h"
#include "cli/logs/read_logs.h"
#include "cli/plot/plot_lines.h"
#include "cli/plot/svg_plot.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdio>

exit_status run_plot(const plot_options& options) {
    // A file-size limit then fails the picture's write, which is reported
    // and its copy removed, instead of ending the program half-way.
    survive_refused_writes();
    plot_lines plot;
    plot.totals_drawn = options.totals;
    if (!read_logs({options.log_path}, [&](const series_sample& sample) { add_plot_sample(plot, sample); }))
        return exit_status::failure;
    // Replaced whole, so a browser reloading it never shows half a picture.
    if (!replace_file(options.svg_path, svg_plot(plot))) {
        print_diagnostic("can't write %s: %s", options.svg_path.c_str(),
                         write_problem(options.svg_path, errno).c_str());
        return exit_status::failure;
    }
    print_text(stdout, "%s\n", options.svg_path.c_str());
    return exit_status::ok;
}
