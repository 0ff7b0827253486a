// Presses Ctrl+C for a console program, as a user at its console would:
//   console_stop.exe FILE PROGRAM [ARGUMENTS...]
// starts PROGRAM in a console of its own, waits until FILE has something in
// it (the program's first tick is done), sends Ctrl+C to the console's
// programs, and exits with PROGRAM's exit status; 124 when it did not end.
//
// Under wine a program started from a shell without a terminal has a console
// that carries no control events, so this one makes a fresh console first.
// Wine delivers Ctrl+C only: Ctrl+Break and closing the console cannot be
// sent to a program there.
#include <windows.h>

#include <cstdio>
#include <string>

static const DWORD FIRST_TICK_WAIT_MS = 60 * 1000;
static const DWORD POLL_MS = 50;
static const DWORD END_WAIT_MS = 20 * 1000;
static const int DID_NOT_END_STATUS = 124;
static const int USAGE_STATUS = 2;

// This program is on the same console: it keeps running to see the end.
static BOOL WINAPI ignore_console_event(DWORD) {
    return TRUE;
}

static bool has_content(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return GetFileAttributesExA(path, GetFileExInfoStandard, &data) &&
           (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
}

static std::string command_line(int argc, char** argv) {
    std::string command;
    for (int k = 2; k < argc; ++k)
        command += (k > 2 ? " \"" : "\"") + std::string(argv[k]) + "\"";
    return command;
}

// The caller's standard output and error, for the program to inherit, since
// a new console brings standard handles of its own.
static void pass_standard_handles(STARTUPINFOA& startup, HANDLE output, HANDLE error) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = error;
    (void)SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    (void)SetHandleInformation(error, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: console_stop FILE PROGRAM [ARGUMENTS...]\n", stderr);
        return USAGE_STATUS;
    }
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    (void)FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "console_stop: no console: %lu\n", GetLastError());
        return 1;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    pass_standard_handles(startup, output, error);
    PROCESS_INFORMATION program = {};
    std::string command = command_line(argc, argv);
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &program)) {
        std::fprintf(stderr, "console_stop: cannot start %s: %lu\n", command.c_str(), GetLastError());
        return 1;
    }
    for (DWORD waited = 0; waited < FIRST_TICK_WAIT_MS && !has_content(argv[1]); waited += POLL_MS)
        if (WaitForSingleObject(program.hProcess, POLL_MS) == WAIT_OBJECT_0)
            break;
    (void)SetConsoleCtrlHandler(ignore_console_event, TRUE);
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        std::fprintf(stderr, "console_stop: Ctrl+C not sent: %lu\n", GetLastError());
    DWORD status = DID_NOT_END_STATUS;
    if (WaitForSingleObject(program.hProcess, END_WAIT_MS) == WAIT_OBJECT_0)
        (void)GetExitCodeProcess(program.hProcess, &status);
    else
        (void)TerminateProcess(program.hProcess, DID_NOT_END_STATUS);
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    return static_cast<int>(status);
}
