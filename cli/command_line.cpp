#include "cli/command_line.h"

#include "proclog/log_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

const char USAGE_TEXT[] =
    "usage: kelda-log record NAME [-i SECONDS] [--tab] [-n COUNT] [-o FILE] [--prometheus FILE.prom]\n"
    "       kelda-log plot [FILE] [-o OUT.svg]\n"
    "\n"
    "record  every SECONDS (1 to 60, default 20) appends the memory use of each\n"
    "        process named NAME to FILE (default kelda.log), in the table format or\n"
    "        with --tab tab-separated; stops after COUNT ticks or on Ctrl+C.\n"
    "        --prometheus also keeps the current figures in FILE.prom for the node\n"
    "        exporter's textfile collector.\n"
    "plot    draws FILE (default kelda.log) as an SVG picture, OUT.svg by default\n"
    "        the log's name with .svg for its extension.\n";

static const char LOG_EXTENSION[] = ".log";
static const char SVG_EXTENSION[] = ".svg";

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

// An option's value is the next argument, whatever it looks like, so a file
// may be called "-x".
static const char* option_value(int argc, const char* const* argv, int& k, std::string& error) {
    if (k + 1 >= argc) {
        error = std::string(argv[k]) + " needs a value";
        return nullptr;
    }
    return argv[++k];
}

static bool parse_record_option(int argc, const char* const* argv, int& k, command_line& parsed, std::string& error) {
    const char* option = argv[k];
    const char* value = nullptr;
    if (std::strcmp(option, "--tab") == 0) {
        parsed.tab_separated = true;
        return true;
    }
    if (std::strcmp(option, "-i") == 0) {
        long seconds = 0;
        if (!(value = option_value(argc, argv, k, error)))
            return false;
        if (!read_count(value, SHORTEST_INTERVAL_SECONDS, LONGEST_INTERVAL_SECONDS, seconds)) {
            error = "the interval must be a whole number of seconds from 1 to 60, not \"" + std::string(value) + "\"";
            return false;
        }
        parsed.interval_seconds = static_cast<int>(seconds);
        return true;
    }
    if (std::strcmp(option, "-n") == 0) {
        if (!(value = option_value(argc, argv, k, error)))
            return false;
        if (!read_count(value, 1, LONG_MAX, parsed.tick_count)) {
            error = "the count must be a whole number of ticks from 1, not \"" + std::string(value) + "\"";
            return false;
        }
        return true;
    }
    if (std::strcmp(option, "-o") == 0) {
        if (!(value = option_value(argc, argv, k, error)))
            return false;
        parsed.log_path = value;
        if (parsed.log_path.empty())
            error = "-o needs a file name";
        return !parsed.log_path.empty();
    }
    if (std::strcmp(option, "--prometheus") == 0) {
        if (!(value = option_value(argc, argv, k, error)))
            return false;
        parsed.prometheus_path = value;
        if (parsed.prometheus_path.empty())
            error = "--prometheus needs a file name";
        return !parsed.prometheus_path.empty();
    }
    error = "unknown option " + std::string(option);
    return false;
}

static bool parse_record(int argc, const char* const* argv, command_line& parsed, std::string& error) {
    bool named = false;
    bool options_ended = false;
    for (int k = 2; k < argc; ++k) {
        const char* argument = argv[k];
        if (!options_ended && std::strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (!options_ended && argument[0] == '-' && argument[1] != '\0') {
            if (!parse_record_option(argc, argv, k, parsed, error))
                return false;
        } else if (!named) {
            parsed.process_name = argument;
            named = true;
        } else {
            error = "one process name only; \"" + std::string(argument) + "\" is a second";
            return false;
        }
    }
    if (!named)
        error = "record needs the name of the processes to follow";
    return named;
}

static bool parse_plot(int argc, const char* const* argv, command_line& parsed, std::string& error) {
    bool log_named = false;
    for (int k = 2; k < argc; ++k) {
        const char* argument = argv[k];
        const char* value = nullptr;
        if (std::strcmp(argument, "-o") == 0) {
            if (!(value = option_value(argc, argv, k, error)))
                return false;
            parsed.svg_path = value;
            if (parsed.svg_path.empty()) {
                error = "-o needs a file name";
                return false;
            }
        } else if (argument[0] == '-' && argument[1] != '\0') {
            error = "unknown option " + std::string(argument);
            return false;
        } else if (argument[0] == '\0') {
            error = "the log file's name is empty";
            return false;
        } else if (!log_named) {
            parsed.log_path = argument;
            log_named = true;
        } else {
            error = "one log file only; \"" + std::string(argument) + "\" is a second";
            return false;
        }
    }
    if (parsed.svg_path.empty())
        parsed.svg_path = svg_path_for(parsed.log_path);
    return true;
}

bool parse_command_line(int argc, const char* const* argv, command_line& parsed, std::string& error) {
    parsed = command_line{};
    parsed.log_path = LOG_FILE_NAME;
    error.clear();
    if (argc < 2) {
        error = "no command";
        return false;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
        parsed.command = command_kind::help;
        if (argc > 2)
            error = "--help takes nothing after it";
        return argc == 2;
    }
    if (std::strcmp(command, "record") == 0) {
        parsed.command = command_kind::record;
        return parse_record(argc, argv, parsed, error);
    }
    if (std::strcmp(command, "plot") == 0) {
        parsed.command = command_kind::plot;
        return parse_plot(argc, argv, parsed, error);
    }
    error = "unknown command \"" + std::string(command) + "\"";
    return false;
}
