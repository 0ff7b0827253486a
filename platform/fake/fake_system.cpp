#include "platform/fake/fake_system.h"

#include "platform/error_box.h"
#include "platform/stop_requests.h"
#include "platform/utf8_names.h"
#include "platform/window_icon.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

static std::vector<fake_process> processes;
// Where each pid's first entry stands, so that a scan of a table of tens of
// thousands of processes opens each without a search through all of them.
static std::unordered_map<DWORD, size_t> first_entry_of_pid;
static bool enum_fails = false;
static std::vector<DWORD> loads;
static size_t next_load = 0;
static int load_queries = 0;
static std::vector<std::string> calls;
static std::vector<fake_message_box> message_boxes;
static double next_message_box_seconds = 0.0;
static bool stop_requests_held = false;
static int stop_at_wait = 0;
static std::vector<double> waits;
static void (*window_stop)() = nullptr;
static std::function<void()> next_scan_action;

struct fake_handle {
    const fake_process* process;
    bool open;
};
// A deque keeps every handle where it is while more are opened.
static std::deque<fake_handle> handles;
// A scan opens a matching process twice in a row; an open of the pid opened
// last since the list was taken is the second one.
static bool any_opened = false;
static DWORD last_opened_pid = 0;

void fake_reset() {
    processes.clear();
    first_entry_of_pid.clear();
    enum_fails = false;
    loads.clear();
    next_load = 0;
    load_queries = 0;
    calls.clear();
    message_boxes.clear();
    next_message_box_seconds = 0.0;
    handles.clear();
    any_opened = false;
    stop_requests_held = false;
    stop_at_wait = 0;
    waits.clear();
    window_stop = nullptr;
    next_scan_action = nullptr;
}

void fake_set_processes(const std::vector<fake_process>& table) {
    processes = table;
    first_entry_of_pid.clear();
    // emplace keeps the first index for a pid, so when the table repeats a pid, OpenProcess always
    // reaches its first entry.
    for (size_t k = 0; k < processes.size(); ++k)
        first_entry_of_pid.emplace(processes[k].pid, k);
}
void fake_set_enum_fails(bool fails) {
    enum_fails = fails;
}
void fake_set_loads(const std::vector<DWORD>& sequence) {
    loads = sequence;
    next_load = 0;
}

int fake_open_handles() {
    // Closed handles stay in the deque until fake_reset, so only the open flag tells them apart.
    int open = 0;
    for (const fake_handle& handle : handles)
        open += handle.open;
    return open;
}
int fake_load_queries() {
    return load_queries;
}
const std::vector<std::string>& fake_calls() {
    return calls;
}
void fake_hold_next_message_box(double seconds) {
    next_message_box_seconds = seconds;
}
const std::vector<fake_message_box>& fake_message_boxes() {
    return message_boxes;
}

static void record(const char* call, DWORD pid) {
    calls.push_back(std::string(call) + " " + std::to_string(pid));
}

static fake_handle* open_handle(HANDLE handle) {
    // Newest first: a scan works with the handle it opened last.
    for (auto known = handles.rbegin(); known != handles.rend(); ++known)
        if (&*known == handle && known->open)
            return &*known;
    return nullptr;
}

BOOL EnumProcesses(DWORD* ids, DWORD cb, DWORD* bytes_returned) {
    calls.push_back("EnumProcesses");
    if (next_scan_action) {
        // The action is moved out and cleared before it runs, so an action that itself lists
        // processes does not run a second time.
        std::function<void()> action = std::move(next_scan_action);
        next_scan_action = nullptr;
        action();
    }
    // A fresh listing makes the next open of any pid a first open.
    any_opened = false;
    if (enum_fails)
        return FALSE;
    // Only whole DWORDs count: a cb of 10 leaves room for 2 pids, and a longer table is cut to the
    // first 2.
    DWORD room = cb / sizeof(DWORD);
    DWORD count = 0;
    for (; count < room && count < processes.size(); ++count)
        ids[count] = processes[count].pid;
    *bytes_returned = count * sizeof(DWORD);
    return TRUE;
}

HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id) {
    record("OpenProcess", process_id);
    // The call is recorded first, so a refused access or inheritance still shows up in fake_calls.
    if (desired_access != (PROCESS_QUERY_INFORMATION | PROCESS_VM_READ) || inherit_handle)
        return nullptr;
    const auto entry = first_entry_of_pid.find(process_id);
    if (entry == first_entry_of_pid.end())
        return nullptr;
    const fake_process& process = processes[entry->second];
    // Opens of 7 then 7 make the second one a second open. Opens of 7, 8, 7 make the last one a
    // first open again.
    bool second_open = any_opened && last_opened_pid == process_id;
    any_opened = true;
    last_opened_pid = process_id;
    // The pair state is updated before a refusal, so a failed first open still makes the next open
    // of that pid the second.
    unsigned refusal = second_open ? FAIL_SECOND_OPEN : FAIL_FIRST_OPEN;
    if (process.failures & refusal)
        return nullptr;
    handles.push_back(fake_handle{&process, true});
    return &handles.back();
}

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, DWORD* bytes_needed) {
    fake_handle* handle = open_handle(process);
    if (!handle)
        return FALSE;
    record("EnumProcessModules", handle->process->pid);
    // The call is recorded before the failure flag and the size are checked. A cb that is too
    // small for one HMODULE fails.
    if ((handle->process->failures & FAIL_MODULES) || cb < sizeof(HMODULE))
        return FALSE;
    // The handle's own address serves as the module, which GetModuleBaseNameA checks.
    modules[0] = reinterpret_cast<HMODULE>(handle);
    *bytes_needed = sizeof(HMODULE);
    return TRUE;
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR base_name, DWORD size) {
    fake_handle* handle = open_handle(process);
    if (!handle || size == 0)
        return 0;
    record("GetModuleBaseNameA", handle->process->pid);
    if (module != reinterpret_cast<HMODULE>(handle) || (handle->process->failures & FAIL_NAME))
        return 0;
    DWORD length = static_cast<DWORD>(handle->process->name.size());
    // The name is cut to fit with its terminator: "abcdef" into 4 bytes gives "abc", and the
    // result is 3.
    if (length > size - 1)
        length = size - 1;
    std::memcpy(base_name, handle->process->name.data(), length);
    base_name[length] = '\0';
    return length;
}

// The table's names are the tests' own UTF-8 texts.
DWORD module_base_name_utf8(HANDLE process, HMODULE module, char* name, DWORD size) {
    return GetModuleBaseNameA(process, module, name, size);
}

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb) {
    fake_handle* handle = open_handle(process);
    if (!handle)
        return FALSE;
    record("GetProcessMemoryInfo", handle->process->pid);
    // cb picks the layout. The extended size also fills PrivateUsage, the plain size leaves it
    // out, and any other size fails.
    const bool with_private = cb == sizeof(PROCESS_MEMORY_COUNTERS_EX);
    if ((handle->process->failures & FAIL_MEMORY) || (cb != sizeof *counters && !with_private))
        return FALSE;
    if (with_private) {
        PROCESS_MEMORY_COUNTERS_EX* extended = reinterpret_cast<PROCESS_MEMORY_COUNTERS_EX*>(counters);
        *extended = PROCESS_MEMORY_COUNTERS_EX{};
        extended->PrivateUsage = handle->process->private_usage;
    } else {
        *counters = PROCESS_MEMORY_COUNTERS{};
    }
    // cb is written back after the zeroing, which cleared it.
    counters->cb = cb;
    counters->WorkingSetSize = handle->process->working_set;
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    fake_handle* handle = open_handle(object);
    if (!handle)
        return FALSE;
    record("CloseHandle", handle->process->pid);
    // Marking the handle closed keeps its address valid, so a second CloseHandle on it returns
    // FALSE.
    handle->open = false;
    return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    // Every call is counted, including one that fails for an empty load list or a wrong dwLength.
    ++load_queries;
    if (loads.empty() || status->dwLength != sizeof *status)
        return FALSE;
    status->dwMemoryLoad = loads[next_load];
    // For example, loads {30, 40} give 30, then 40, and 40 for every query after that.
    if (next_load + 1 < loads.size())
        ++next_load;
    return TRUE;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    message_boxes.push_back({caption, text, type, owner});
    // The hold is real time and applies to one box only, since it is cleared after the sleep.
    std::this_thread::sleep_for(std::chrono::duration<double>(next_message_box_seconds));
    next_message_box_seconds = 0.0;
    return 1;  // IDOK
}

HICON LoadIconA(HINSTANCE, LPCSTR) {
    return nullptr;
}
HMODULE GetModuleHandleA(LPCSTR) {
    return nullptr;
}
void set_window_icon(Fl_Window*, HICON) {}
// The window itself stands for its handle, so that a test sees which one owns a box.
HWND window_handle(Fl_Window* window) {
    return window;
}

void fake_request_stop_at_wait(int wait) {
    stop_at_wait = wait;
}
bool fake_stop_requests_held() {
    return stop_requests_held;
}
const std::vector<double>& fake_waits() {
    return waits;
}

void hold_stop_requests() {
    stop_requests_held = true;
}

bool wait_for_stop_request(double seconds) {
    waits.push_back(seconds);
    // The push comes first, so the count starts at 1 and a stop_at_wait of 0 never matches.
    return static_cast<int>(waits.size()) == stop_at_wait;
}

void watch_stop_requests(void (*stop)()) {
    window_stop = stop;
}

bool fake_request_window_stop() {
    // A stop function that was never given, or one cleared by fake_reset, means no stop is
    // requested.
    if (window_stop == nullptr)
        return false;
    window_stop();
    return true;
}

void fake_run_during_next_scan(std::function<void()> during_scan) {
    next_scan_action = std::move(during_scan);
}
