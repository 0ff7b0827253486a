#include "proclog/process_scan.h"

#include "platform/system_services.h"

#include <cstdio>
#include <cstring>
#include <vector>

const char UNKNOWN_PROCESS_NAME[] = "<unknown>";
const char TABLE_LINE_FORMAT[] = "%s  %-24s  %-10u  %llu\r\n";
const char TAB_LINE_FORMAT[] = "%s\t%s\t%u\t%llu\r\n";

static const DWORD PROCESS_ACCESS = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
static const int BYTES_PER_KILOBYTE_SHIFT = 10;
static const int MAX_PROCESS_ID_DIGITS = 10;
static const int MAX_KILOBYTE_DIGITS = 20;
static const int COLUMN_GAP_LENGTH = 2;
static const int TABLE_GAPS = 3;
static const int LINE_END_LENGTH = 2;
// The longest line: the table format with a 259-character name, a 10-digit
// process id and a 20-digit size, its line end and a terminator.
static const int LINE_SIZE = (TIMESTAMP_SIZE - 1) + (PROCESS_NAME_SIZE - 1) + MAX_PROCESS_ID_DIGITS + MAX_KILOBYTE_DIGITS +
                             TABLE_GAPS * COLUMN_GAP_LENGTH + LINE_END_LENGTH + 1;

// The ids of all processes; empty when the platform refuses. A list that
// comes back full may have left processes out, so it is asked for again at
// twice the size until it is not.
static std::vector<DWORD> list_process_ids() {
    std::vector<DWORD> ids(MAX_PROCESS_IDS);
    for (;;) {
        DWORD capacity = static_cast<DWORD>(ids.size() * sizeof(DWORD));
        DWORD bytes = 0;
        if (!EnumProcesses(ids.data(), capacity, &bytes)) return {};
        if (bytes < capacity) {
            ids.resize(bytes / sizeof(DWORD));
            return ids;
        }
        ids.resize(ids.size() * 2);
    }
}

// The program file's name as the platform spells it, or "<unknown>" when the
// process or its first module cannot be queried.
static void read_process_name(DWORD pid, char (&name)[PROCESS_NAME_SIZE]) {
    // Reset in full, so a process whose name cannot be read never carries
    // the name of the one before it.
    std::memset(name, 0, sizeof name);
    std::snprintf(name, sizeof name, "%s", UNKNOWN_PROCESS_NAME);
    HANDLE process = OpenProcess(PROCESS_ACCESS, FALSE, pid);
    if (process == nullptr) return;
    HMODULE program_file = nullptr;
    DWORD bytes_needed = 0;
    if (EnumProcessModules(process, &program_file, sizeof program_file, &bytes_needed))
        (void)GetModuleBaseNameA(process, program_file, name, sizeof name);
    // Some systems leave a name cut to the buffer without its terminator.
    name[PROCESS_NAME_SIZE - 1] = '\0';
    (void)CloseHandle(process);
}

// Appends the process's line; a process that cannot be opened again (it may
// have ended in between) or whose memory cannot be read gets none.
static void append_line(DWORD pid, const char* name, std::string& log_text, bool tab_separated) {
    HANDLE process = OpenProcess(PROCESS_ACCESS, FALSE, pid);
    if (process == nullptr) return;
    PROCESS_MEMORY_COUNTERS counters = {};
    if (GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        char timestamp[TIMESTAMP_SIZE];
        make_timestamp(timestamp);
        unsigned long long kilobytes = counters.WorkingSetSize >> BYTES_PER_KILOBYTE_SHIFT;
        char line[LINE_SIZE];
        std::snprintf(line, sizeof line, tab_separated ? TAB_LINE_FORMAT : TABLE_LINE_FORMAT, timestamp, name,
                      static_cast<unsigned>(pid), kilobytes);
        log_text += line;
    }
    (void)CloseHandle(process);
}

void scan_processes(const char* typed_name, std::string& log_text, bool tab_separated) {
    char name[PROCESS_NAME_SIZE];
    for (DWORD pid : list_process_ids()) {
        read_process_name(pid, name);
        if (process_name_matches(name, typed_name)) append_line(pid, name, log_text, tab_separated);
    }
}
