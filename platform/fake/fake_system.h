// A scripted operating system for tests: a process table, a sequence of
// memory loads, and a record of what the program asked and showed.
#pragma once

#include "platform/win32_api.h"

#include <functional>
#include <string>
#include <vector>

// Which calls fail for one process.
enum fake_failure : unsigned {
    FAIL_NOTHING = 0,
    FAIL_FIRST_OPEN = 1 << 0,
    FAIL_MODULES = 1 << 1,
    FAIL_NAME = 1 << 2,  // the name query writes nothing
    FAIL_SECOND_OPEN = 1 << 3,
    FAIL_MEMORY = 1 << 4,
};

struct fake_process {
    DWORD pid;
    std::string name;
    SIZE_T working_set;
    unsigned failures;
};

// Back to an empty table, no loads, nothing recorded.
void fake_reset();
void fake_set_processes(const std::vector<fake_process>& processes);
void fake_set_enum_fails(bool fails);
// Each query takes the next load; the last one repeats. With none the query fails.
void fake_set_loads(const std::vector<DWORD>& loads);

int fake_open_handles();
int fake_load_queries();
// Every call to the process functions, in order: "EnumProcesses",
// "OpenProcess 7", "EnumProcessModules 7", "GetModuleBaseNameA 7",
// "GetProcessMemoryInfo 7", "CloseHandle 7".
const std::vector<std::string>& fake_calls();
struct fake_message_box {
    std::string caption;
    std::string text;
    UINT type;
    HWND owner;  // the toolkit window that owns the box, or null
};
// The next message box stays open this long, as a user takes to read and
// close it; the others return at once.
void fake_hold_next_message_box(double seconds);
// Every message box shown, in order.
const std::vector<fake_message_box>& fake_message_boxes();
// The wait between ticks numbered `wait` (the first is 1) finds a stop
// request, as if Ctrl+C had come during the tick before it or the sleep; 0
// (the default) never. The waits return at once either way.
void fake_request_stop_at_wait(int wait);
bool fake_stop_requests_held();
// The seconds asked for at each wait, in order.
const std::vector<double>& fake_waits();
// Calls what the window program asked to be called on a stop request, as the
// event loop would; false when it asked for nothing.
bool fake_request_window_stop();
// The next scan runs `during_scan` once, as it lists the processes: while the
// log file is open, for a test that lets another writer in just then.
void fake_run_during_next_scan(std::function<void()> during_scan);
