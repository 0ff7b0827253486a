/*
 * Runs the other process-finding tools and charges each what the kernel accounts to it.
 * run_and_account spawns a command with stdout and stderr sent to /dev/null and collects its
 * rusage through wait4; tool_cpu_ms and callgrind_instructions both build on it. The psutil
 * scanner is one long-lived child held in three file-scope statics: start_psutil_scanner comes
 * first, psutil_scan_ms then trades one line out for one line back, and stop_psutil_scanner closes
 * both pipes and reaps it.
 */
#include "outside_tools.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static const double MS_PER_SECOND = 1000.0;
static const double MS_PER_MICROSECOND = 0.001;
static const int REPLY_SIZE = 64;
static const char VALGRIND[] = "valgrind";
// Debian's own interpreter, the one python3-psutil is installed for.
static const char SYSTEM_PYTHON[] = "/usr/bin/python3";
// callgrind's last line: the instruction count of everything collected.
static const char TOTALS_KEY[] = "totals:";

// -1 and null mean no scanner; stop_psutil_scanner restores them, so a second stop does nothing.
static pid_t scanner_pid = -1;
static FILE* scanner_in = nullptr;
static FILE* scanner_out = nullptr;

// For example, 1 s and 2500 µs give 1000 + 2.5 = 1002.5 ms.
static double to_ms(const timeval& time) {
    return static_cast<double>(time.tv_sec) * MS_PER_SECOND + static_cast<double>(time.tv_usec) * MS_PER_MICROSECOND;
}

// Runs argv and returns its exit status through wait4's accounting, or -1.
// posix_spawn, not fork: a forked copy of this process would make every page
// that the next in-process scan writes fault once for copy-on-write, a cost
// the program itself never pays between its ticks.
static int run_and_account(char* const argv[], rusage& usage) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    (void)posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    (void)posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ);
    (void)posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    if (wait4(child, &status, 0, &usage) != child)
        return -1;
    // A child ended by a signal gives -1, not a status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double tool_cpu_ms(char* const argv[]) {
    rusage usage = {};
    // pgrep and pidof say "not found" with status 1, which is no failure here.
    int status = run_and_account(argv, usage);
    if (status < 0 || status > 1)
        return -1.0;
    return to_ms(usage.ru_utime) + to_ms(usage.ru_stime);
}

bool start_psutil_scanner(const char* script, const char* typed_name) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0)
        return false;
    scanner_pid = fork();
    if (scanner_pid < 0)
        return false;
    if (scanner_pid == 0) {
        (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
        (void)dup2(to_child[0], STDIN_FILENO);
        (void)dup2(from_child[1], STDOUT_FILENO);
        // Only stdin and stdout stay open; a kept copy of to_child[1] would stop the child ever
        // reading end of input.
        for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
            (void)close(fd);
        execl(SYSTEM_PYTHON, SYSTEM_PYTHON, script, typed_name, static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the stdio buffers and exit handlers copied
        // from the parent.
        _exit(127);
    }
    (void)close(to_child[0]);
    (void)close(from_child[1]);
    // A scanner that died is reported by a failed write, not by SIGPIPE.
    (void)signal(SIGPIPE, SIG_IGN);
    scanner_in = fdopen(to_child[1], "w");
    scanner_out = fdopen(from_child[0], "r");
    return scanner_in && scanner_out;
}

double psutil_scan_ms() {
    // Without the flush the request stays in the stdio buffer and fgets waits for a reply that
    // never comes.
    if (!scanner_in || fputs("scan\n", scanner_in) == EOF || fflush(scanner_in) != 0)
        return -1.0;
    char reply[REPLY_SIZE];
    if (!fgets(reply, sizeof reply, scanner_out))
        return -1.0;
    // strtod takes the leading number; a reply without one gives 0.
    return std::strtod(reply, nullptr);
}

void stop_psutil_scanner() {
    if (scanner_in)
        (void)fclose(scanner_in);
    if (scanner_out)
        (void)fclose(scanner_out);
    // Closing scanner_in gives the child end of input; waitpid then blocks until it exits.
    scanner_in = scanner_out = nullptr;
    if (scanner_pid > 0)
        (void)waitpid(scanner_pid, nullptr, 0);
    scanner_pid = -1;
}

static unsigned long long read_totals(const char* path) {
    FILE* file = fopen(path, "r");
    if (!file)
        return 0;
    unsigned long long totals = 0;
    char line[256];
    // Each matching line overwrites the last, so the final "totals:" line wins; a file without one
    // gives 0.
    while (fgets(line, sizeof line, file))
        if (strncmp(line, TOTALS_KEY, sizeof TOTALS_KEY - 1) == 0)
            totals = std::strtoull(line + sizeof TOTALS_KEY - 1, nullptr, 10);
    (void)fclose(file);
    return totals;
}

unsigned long long callgrind_instructions(char* const argv[], const char* counted_function) {
    // mkstemp only reserves a unique name; the descriptor is closed and valgrind writes the file
    // itself.
    char out_file[] = "/tmp/kelda-callgrind-XXXXXX";
    int fd = mkstemp(out_file);
    if (fd < 0)
        return 0;
    (void)close(fd);
    std::string out_option = std::string("--callgrind-out-file=") + out_file;
    std::string toggle_option = std::string("--toggle-collect=") + counted_function;
    std::vector<char*> command = {const_cast<char*>(VALGRIND), const_cast<char*>("--tool=callgrind"),
                                  const_cast<char*>(out_option.c_str()), const_cast<char*>(toggle_option.c_str())};
    for (char* const* arg = argv; *arg; ++arg)
        command.push_back(*arg);
    command.push_back(nullptr);
    rusage usage = {};
    // Any exit status other than 0, including the counted program's own 1, gives 0.
    unsigned long long instructions = run_and_account(command.data(), usage) == 0 ? read_totals(out_file) : 0;
    (void)unlink(out_file);
    return instructions;
}
