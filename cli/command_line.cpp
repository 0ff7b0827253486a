#include "cli/command_line.h"

#include "cli/text/quantity.h"
#include "platform/file_names.h"
#include "proclog/log_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <utility>

const char USAGE_TEXT[] =
    "usage: kelda-log record NAME [NAME...] [-i SECONDS] [--tab] [-n COUNT] [-o FILE] [--prometheus FILE.prom]\n"
    "       kelda-log plot [FILE] [-o OUT.svg] [--total]\n"
    "       kelda-log report [LOG...] [--warm-up DURATION] [--tsv] [--fail-over SIZE] [--fail-growth RATE]\n"
    "       kelda-log --help | --version\n"
    "\n"
    "record  every SECONDS (1 to 60, default 20) appends the memory use of each\n"
    "        process with one of the NAMEs to FILE (default kelda.log), in the table\n"
    "        format or with --tab tab-separated; stops after COUNT ticks or on Ctrl+C.\n"
    "        --prometheus also keeps the current figures in FILE.prom for the node\n"
    "        exporter's textfile collector; without -o it writes no log.\n"
    "plot    draws FILE (default kelda.log) as an SVG picture, OUT.svg by default\n"
    "        the log's name with .svg for its extension, and prints its name;\n"
    "        --total adds a line for the sum of each name's processes.\n"
    "report  says for each name and process in the LOGs (default kelda.log) how\n"
    "        its working set went and whether it grows, fitted after a warm-up\n"
    "        (default 5min) at each start; --tsv for scripts. A name whose peak is\n"
    "        over SIZE (50MB) or which grows faster than RATE (50MB/h) makes it\n"
    "        exit with status 3.\n"
    "\n"
    "-i, -n and -o are also --interval, --count and --output; a value may follow\n"
    "its option after a blank or an '=' (--count=3), or right after the letter (-n3).\n";

static const char LOG_EXTENSION[] = ".log";
static const char SVG_EXTENSION[] = ".svg";
static const char HELP_WORD[] = "--help";
static const char SHORT_HELP_WORD[] = "-h";
// As every program on Windows takes it.
static const char WINDOWS_HELP_WORD[] = "/?";
static const char VERSION_WORD[] = "--version";

// A leading '-' hands every argument that is not an option back in its place
// (as ARGUMENT_IN_PLACE), so a name may stand before or after the options and
// a second one is seen as such; the ':' after it has a missing value
// reported to us rather than printed.
static const int ARGUMENT_IN_PLACE = 1;
enum long_only_option {
    TAB_OPTION = 0x100,
    PROMETHEUS_OPTION,
    TOTAL_OPTION,
    WARM_UP_OPTION,
    TSV_OPTION,
    FAIL_OVER_OPTION,
    FAIL_GROWTH_OPTION
};
static const char RECORD_OPTIONS[] = "-:i:n:o:";
static const option RECORD_LONG_OPTIONS[] = {
    {"interval", required_argument, nullptr, 'i'},
    {"count", required_argument, nullptr, 'n'},
    {"output", required_argument, nullptr, 'o'},
    {"tab", no_argument, nullptr, TAB_OPTION},
    {"prometheus", required_argument, nullptr, PROMETHEUS_OPTION},
    {nullptr, 0, nullptr, 0},
};
static const char PLOT_OPTIONS[] = "-:o:";
static const option PLOT_LONG_OPTIONS[] = {
    {"output", required_argument, nullptr, 'o'},
    {"total", no_argument, nullptr, TOTAL_OPTION},
    {nullptr, 0, nullptr, 0},
};
static const char REPORT_OPTIONS[] = "-:";
static const option REPORT_LONG_OPTIONS[] = {
    {"warm-up", required_argument, nullptr, WARM_UP_OPTION},
    {"tsv", no_argument, nullptr, TSV_OPTION},
    {"fail-over", required_argument, nullptr, FAIL_OVER_OPTION},
    {"fail-growth", required_argument, nullptr, FAIL_GROWTH_OPTION},
    {nullptr, 0, nullptr, 0},
};

// Digits only: no sign, blank or fraction slips through strtol's leniency.
static bool read_count(const char* text, long min, long max, long& value) {
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text))
        return false;
    errno = 0;
    long number = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || number < min || number > max)
        return false;
    value = number;
    return true;
}

static std::string svg_path_for(const std::string& log_path) {
    std::string stem = log_path;
    size_t extension = sizeof LOG_EXTENSION - 1;
    if (stem.size() > extension && stem.compare(stem.size() - extension, extension, LOG_EXTENSION) == 0)
        stem.erase(stem.size() - extension);
    return stem + SVG_EXTENSION;
}

// One argument that getopt_long has read: an option with its value, or an
// argument in its place. `written` is the option as the user wrote it.
struct read_argument {
    int code;
    const char* value;
    std::string written;
};

// The option in argument `argument` as written: a long one up to its '=', a
// short one as its dash and letter.
static std::string option_as_written(const char* argument, int letter) {
    if (std::strncmp(argument, "--", 2) == 0)
        return std::string(argument, std::strcspn(argument, "="));
    return std::string{'-', static_cast<char>(letter)};
}

// Hands every argument after the command word to `take`, in order, and stops
// at the first it refuses. argv[0] is the command word here.
template <typename Take>
static bool read_arguments(int argc, const char* const* argv, const char* options, const option* long_options,
                           std::string& error, Take take) {
    // getopt_long keeps its place in globals: 0 starts it afresh, as glibc
    // asks of a program that reads more than one argument list (mingw-w64's
    // does the same). It reorders the list only when it permutes, which the
    // leading '-' of the option strings turns off, and writes no string.
    char* const* arguments = const_cast<char* const*>(argv);
    optind = 0;
    opterr = 0;
    for (;;) {
        const int at = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, arguments, options, long_options, nullptr);
        if (code == -1)
            break;
        if (code == '?' || code == ':') {
            const bool long_option = std::strncmp(argv[at], "--", 2) == 0;
            const std::string written = option_as_written(argv[at], optopt);
            // Either code may come back for a long option given a value it
            // does not take, depending on the library.
            if (long_option && optopt != 0 && std::strchr(argv[at], '='))
                error = written + " takes no value";
            else if (code == ':')
                error = written + " needs a value";
            else
                error = "unknown option " + (long_option ? std::string(argv[at]) : written);
            return false;
        }
        const std::string written = code == ARGUMENT_IN_PLACE ? std::string() : option_as_written(argv[at], code);
        if (!take(read_argument{code, optarg, written}))
            return false;
    }
    // What follows "--" is never an option.
    for (int k = optind; k < argc; ++k)
        if (!take(read_argument{ARGUMENT_IN_PLACE, argv[k], std::string()}))
            return false;
    return true;
}

// A file to write cannot be nameless, nor a device, which Windows keeps under
// the names NUL, CON and the like in every folder: what is written there is
// never kept.
static bool take_output_path(const read_argument& argument, std::string& path, std::string& error) {
    path = argument.value;
    if (path.empty())
        error = argument.written + " needs a file name";
    else if (names_a_device(path))
        error = argument.written + " names a device, not a file: \"" + path + "\"";
    return error.empty();
}

// A name given twice is looked for once.
static void add_name(std::vector<std::string>& names, const char* name) {
    for (const std::string& known : names)
        if (known == name)
            return;
    names.push_back(name);
}

static bool take_record_argument(const read_argument& argument, record_options& parsed, std::string& error) {
    switch (argument.code) {
    case ARGUMENT_IN_PLACE: add_name(parsed.process_names, argument.value); return true;
    case TAB_OPTION: parsed.format = log_format::tab_separated; return true;
    case 'i': {
        long seconds = 0;
        if (!read_count(argument.value, SHORTEST_INTERVAL_SECONDS, LONGEST_INTERVAL_SECONDS, seconds)) {
            error = "the interval must be a whole number of seconds from 1 to 60, not \"" +
                    std::string(argument.value) + "\"";
            return false;
        }
        parsed.interval_seconds = static_cast<int>(seconds);
        return true;
    }
    case 'n':
        if (!read_count(argument.value, 1, LONG_MAX, parsed.tick_count)) {
            error = "the count must be a whole number of ticks from 1, not \"" + std::string(argument.value) + "\"";
            return false;
        }
        return true;
    }
    return take_output_path(argument, argument.code == 'o' ? parsed.log_path : parsed.prometheus_path, error);
}

static bool parse_record(int argc, const char* const* argv, record_options& parsed, std::string& error) {
    if (!read_arguments(argc, argv, RECORD_OPTIONS, RECORD_LONG_OPTIONS, error,
                        [&](const read_argument& argument) { return take_record_argument(argument, parsed, error); }))
        return false;
    if (parsed.process_names.empty()) {
        error = "record needs the name of the processes to follow";
        return false;
    }
    // Metrics alone write no log unless one is named.
    if (parsed.log_path.empty() && parsed.prometheus_path.empty())
        parsed.log_path = LOG_FILE_NAME;
    return true;
}

static bool take_plot_argument(const read_argument& argument, plot_options& parsed, bool& log_named,
                               std::string& error) {
    if (argument.code == TOTAL_OPTION) {
        parsed.totals = true;
        return true;
    }
    if (argument.code == 'o')
        return take_output_path(argument, parsed.svg_path, error);
    if (argument.value[0] == '\0') {
        error = "the log file's name is empty";
        return false;
    }
    if (log_named) {
        error = "one log file only; \"" + std::string(argument.value) + "\" is a second";
        return false;
    }
    parsed.log_path = argument.value;
    log_named = true;
    return true;
}

static bool parse_plot(int argc, const char* const* argv, plot_options& parsed, std::string& error) {
    parsed.log_path = LOG_FILE_NAME;
    bool log_named = false;
    if (!read_arguments(argc, argv, PLOT_OPTIONS, PLOT_LONG_OPTIONS, error, [&](const read_argument& argument) {
            return take_plot_argument(argument, parsed, log_named, error);
        }))
        return false;
    if (parsed.svg_path.empty())
        parsed.svg_path = svg_path_for(parsed.log_path);
    return true;
}

static bool take_report_option(const read_argument& argument, report_options& parsed, std::string& error) {
    if (argument.code == TSV_OPTION) {
        parsed.tab_separated = true;
        return true;
    }
    const std::string value = argument.value;
    switch (argument.code) {
    case WARM_UP_OPTION:
        if (!read_duration(value, parsed.warm_up_seconds))
            error = "the warm-up must be a duration such as 90s, 5min or 1h, at most 100 years, not \"" + value + "\"";
        return error.empty();
    case FAIL_OVER_OPTION: {
        double kilobytes = 0;
        if (!read_size(value, kilobytes)) {
            error = argument.written + " needs a size such as 500MB or 2GB, less than 2^64 KB, not \"" + value + "\"";
            return false;
        }
        parsed.fail_over_kilobytes = static_cast<uint64_t>(kilobytes);
        return true;
    }
    }
    double kilobytes_per_hour = 0;
    if (!read_rate(value, kilobytes_per_hour)) {
        error = argument.written + " needs a rate such as 50MB/h or 1GB/d, less than 2^64 KB/h, not \"" + value + "\"";
        return false;
    }
    parsed.fail_growth_kilobytes_per_hour = kilobytes_per_hour;
    return true;
}

static bool parse_report(int argc, const char* const* argv, report_options& parsed, std::string& error) {
    if (!read_arguments(argc, argv, REPORT_OPTIONS, REPORT_LONG_OPTIONS, error, [&](const read_argument& argument) {
            if (argument.code != ARGUMENT_IN_PLACE)
                return take_report_option(argument, parsed, error);
            if (argument.value[0] == '\0') {
                error = "a log file's name is empty";
                return false;
            }
            parsed.log_paths.push_back(argument.value);
            return true;
        }))
        return false;
    if (parsed.log_paths.empty())
        parsed.log_paths.push_back(LOG_FILE_NAME);
    return true;
}

// --help and --version stand alone.
static bool parse_alone(int argc, const char* word, std::string& error) {
    if (argc > 2)
        error = std::string(word) + " takes nothing after it";
    return argc == 2;
}

// Each command reads its own options, with the command word in the place of
// the program's name.
template <typename Options>
static bool parse_command(int argc, const char* const* argv, command_line& parsed, std::string& error,
                          bool (*parse)(int, const char* const*, Options&, std::string&)) {
    Options options;
    if (!parse(argc - 1, argv + 1, options, error))
        return false;
    parsed = std::move(options);
    return true;
}

bool parse_command_line(int argc, const char* const* argv, command_line& parsed, std::string& error) {
    parsed = help_request{};
    error.clear();
    if (argc < 2) {
        error = "no command";
        return false;
    }
    const char* command = argv[1];
    if (std::strcmp(command, HELP_WORD) == 0 || std::strcmp(command, SHORT_HELP_WORD) == 0 ||
        std::strcmp(command, WINDOWS_HELP_WORD) == 0)
        return parse_alone(argc, command, error);
    if (std::strcmp(command, VERSION_WORD) == 0) {
        parsed = version_request{};
        return parse_alone(argc, VERSION_WORD, error);
    }
    if (std::strcmp(command, "record") == 0)
        return parse_command(argc, argv, parsed, error, parse_record);
    if (std::strcmp(command, "report") == 0)
        return parse_command(argc, argv, parsed, error, parse_report);
    if (std::strcmp(command, "plot") == 0)
        return parse_command(argc, argv, parsed, error, parse_plot);
    error = "unknown command \"" + std::string(command) + "\"";
    return false;
}
