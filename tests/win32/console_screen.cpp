// Shows what a person at a console would read:
//   console_screen.exe CODE_PAGE PROGRAM [ARGUMENTS...]
// runs PROGRAM in a console of its own whose output code page is CODE_PAGE
// (437, 1252, 65001 ...), with standard output and error on that console,
// then writes the console's lines, without their trailing blanks, in UTF-8
// to its own standard output, and exits with PROGRAM's exit status; 124 when
// it did not end.
//
// The lines are read back from the console's cells, where the console has
// put what it made of the program's output, whatever bytes or characters it
// was given.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

static const int DID_NOT_END_STATUS = 124;
static const int USAGE_STATUS = 2;
static const DWORD END_WAIT_MS = 60 * 1000;
// Wider than any line the programs write, so that none wraps.
static const SHORT SCREEN_COLUMNS = 250;
static const SHORT SCREEN_LINES = 500;

static void say(HANDLE output, const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size, nullptr, nullptr);
    DWORD written = 0;
    (void)WriteFile(output, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// The arguments from the third on, quoted for the program's runtime; none
// of them holds a quote.
static std::wstring program_command(int count, wchar_t** arguments) {
    std::wstring command;
    for (int k = 2; k < count; ++k)
        command += (k > 2 ? L" \"" : L"\"") + std::wstring(arguments[k]) + L"\"";
    return command;
}

// Every line down to the cursor's, each ended by a line feed.
static std::wstring screen_text(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(console, &info))
        return L"";
    std::wstring text;
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        DWORD read = 0;
        (void)ReadConsoleOutputCharacterW(console, &line[0], static_cast<DWORD>(line.size()), COORD{0, row}, &read);
        const size_t end = line.find_last_not_of(L' ', read == 0 ? 0 : read - 1);
        text += (end == std::wstring::npos ? L"" : line.substr(0, end + 1)) + L"\n";
    }
    return text;
}

static HANDLE new_console_output(UINT code_page) {
    (void)FreeConsole();
    if (!AllocConsole() || !SetConsoleOutputCP(code_page))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherited, OPEN_EXISTING, 0, nullptr);
    (void)SetConsoleScreenBufferSize(console, COORD{SCREEN_COLUMNS, SCREEN_LINES});
    return console;
}

int wmain(int argc, wchar_t** argv) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (argc < 3) {
        say(GetStdHandle(STD_ERROR_HANDLE), L"usage: console_screen CODE_PAGE PROGRAM [ARGUMENTS...]\n");
        return USAGE_STATUS;
    }
    const HANDLE console = new_console_output(static_cast<UINT>(std::wcstoul(argv[1], nullptr, 10)));
    if (console == INVALID_HANDLE_VALUE) {
        say(GetStdHandle(STD_ERROR_HANDLE), L"console_screen: no console\n");
        return 1;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION program = {};
    std::wstring command = program_command(argc, argv);
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &program)) {
        say(GetStdHandle(STD_ERROR_HANDLE), L"console_screen: cannot start " + command + L"\n");
        return 1;
    }
    DWORD status = DID_NOT_END_STATUS;
    if (WaitForSingleObject(program.hProcess, END_WAIT_MS) == WAIT_OBJECT_0)
        (void)GetExitCodeProcess(program.hProcess, &status);
    else
        (void)TerminateProcess(program.hProcess, DID_NOT_END_STATUS);
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    say(output, screen_text(console));
    return static_cast<int>(status);
}
