// The cost of one scan over the real process table: the platform calls
// alone, the whole scan with a name that matches nothing, and the plain loop
// over /proc that is the limit for both.
#include "limit_scan.h"
#include "platform/win32_api.h"
#include "proclog/process_scan.h"
#include "sleeping_children.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const DWORD ACCESS = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
// Room for every process this machine can have, so the pass covers them all.
const size_t ID_ROOM = 1 << 16;
const char NO_SUCH_NAME[] = "no-such-name.exe";

size_t list_processes(std::vector<DWORD>& ids) {
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
        return 0;
    return bytes / sizeof(DWORD);
}

// The calls the scan makes for a process that does not match.
void platform_pass(benchmark::State& state) {
    sleeping_children children(static_cast<int>(state.range(0)));
    std::vector<DWORD> ids(ID_ROOM);
    size_t processes = 0;
    for (auto _ : state) {
        processes = list_processes(ids);
        for (size_t i = 0; i < processes; ++i) {
            HANDLE process = OpenProcess(ACCESS, FALSE, ids[i]);
            if (!process)
                continue;
            HMODULE module = nullptr;
            DWORD needed = 0;
            char name[PROCESS_NAME_SIZE];
            if (EnumProcessModules(process, &module, sizeof module, &needed))
                benchmark::DoNotOptimize(GetModuleBaseNameA(process, module, name, sizeof name));
            (void)CloseHandle(process);
        }
    }
    state.counters["processes"] = static_cast<double>(processes);
    state.counters["per_process"] = benchmark::Counter(
        static_cast<double>(processes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(platform_pass)->Arg(0)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void scan_no_match(benchmark::State& state) {
    sleeping_children children(static_cast<int>(state.range(0)));
    std::vector<DWORD> ids(ID_ROOM);
    std::vector<process_record> records;
    for (auto _ : state) {
        records.clear();
        scan_processes(NO_SUCH_NAME, records);
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["processes"] = static_cast<double>(list_processes(ids));
}
BENCHMARK(scan_no_match)->Arg(0)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void limit_no_match(benchmark::State& state) {
    sleeping_children children(static_cast<int>(state.range(0)));
    int processes = 0;
    for (auto _ : state) {
        unsigned long long resident_pages = 0;
        processes = limit_scan(NO_SUCH_NAME, resident_pages);
        benchmark::DoNotOptimize(resident_pages);
    }
    state.counters["processes"] = processes;
}
BENCHMARK(limit_no_match)->Arg(0)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
