#include "proclog/process_scan.h"

#include "platform/utf8_names.h"
#include "platform/win32_api.h"

#include <cstring>
#include <ctime>
#include <vector>

const char UNKNOWN_PROCESS_NAME[] = "<unknown>";

static const DWORD PROCESS_ACCESS = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
static const int LIST_GROWTH_FACTOR = 2;

// Kept from scan to scan, so that the list is not grown again every time.
static std::vector<DWORD> process_ids(MAX_PROCESS_IDS);

// How many ids the list holds; 0 when the platform refuses. A list that
// comes back full may have left processes out, so it is asked for again at a
// larger size until it is not.
static size_t list_process_ids() {
    for (;;) {
        const DWORD capacity = static_cast<DWORD>(process_ids.size() * sizeof(DWORD));
        DWORD bytes = 0;
        if (!EnumProcesses(process_ids.data(), capacity, &bytes))
            return 0;
        if (bytes < capacity)
            return bytes / sizeof(DWORD);
        process_ids.resize(process_ids.size() * LIST_GROWTH_FACTOR);
    }
}

// The program file's name as the platform spells it, in UTF-8, or
// "<unknown>" when the process or its first module cannot be queried.
static void read_process_name(DWORD pid, char (&name)[PROCESS_NAME_SIZE]) {
    // Copied with its terminator before each process, so a process whose name
    // cannot be read never carries the name of the one before it. The bytes
    // behind the terminator are never read; clearing all 260 every time
    // would cost more than naming the process.
    std::memcpy(name, UNKNOWN_PROCESS_NAME, sizeof UNKNOWN_PROCESS_NAME);
    HANDLE process = OpenProcess(PROCESS_ACCESS, FALSE, pid);
    if (process == nullptr)
        return;
    HMODULE program_file = nullptr;
    DWORD bytes_needed = 0;
    if (EnumProcessModules(process, &program_file, sizeof program_file, &bytes_needed))
        (void)module_base_name_utf8(process, program_file, name, sizeof name);
    // Some systems leave a name cut to the buffer without its terminator.
    name[PROCESS_NAME_SIZE - 1] = '\0';
    (void)CloseHandle(process);
}

// Appends the process's record; a process that cannot be opened again (it
// may have ended in between) or whose memory cannot be read gets none.
static void append_record(DWORD pid, const char (&name)[PROCESS_NAME_SIZE], std::vector<process_record>& records) {
    HANDLE process = OpenProcess(PROCESS_ACCESS, FALSE, pid);
    if (process == nullptr)
        return;
    PROCESS_MEMORY_COUNTERS counters = {};
    if (GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        process_record& record = records.emplace_back();
        record.time = std::time(nullptr);
        record.pid = pid;
        std::memcpy(record.name, name, std::strlen(name) + 1);
        record.working_set_bytes = counters.WorkingSetSize;
    }
    (void)CloseHandle(process);
}

struct comparable_name {
    char text[COMPARABLE_NAME_SIZE];
};

static bool matches_any(const char* name, const std::vector<comparable_name>& comparables) {
    for (const comparable_name& comparable : comparables)
        if (matches_comparable_name(name, comparable.text))
            return true;
    return false;
}

void scan_processes(const typed_names& wanted, std::vector<process_record>& records) {
    // Each typed name is prepared once a scan, not once a process.
    std::vector<comparable_name> comparables(wanted.names.size());
    for (size_t k = 0; k < comparables.size(); ++k)
        make_comparable_name(wanted.names[k].c_str(), comparables[k].text);
    char name[PROCESS_NAME_SIZE];
    const size_t count = list_process_ids();
    for (size_t i = 0; i < count; ++i) {
        const DWORD pid = process_ids[i];
        read_process_name(pid, name);
        if (matches_any(name, comparables))
            append_record(pid, name, records);
    }
}
