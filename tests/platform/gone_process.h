// What every query must give for a process that is no longer there.
#pragma once

#include "platform/linux/process_handles.h"
#include "platform/win32_api.h"

#include <gtest/gtest.h>

// Each query on `process` fails and leaves the caller's name alone; the
// handle still closes, and no handle stays open.
inline void expect_queries_fail_and_handle_closes(HANDLE process) {
    HMODULE module = nullptr;
    DWORD needed = 0;
    EXPECT_FALSE(EnumProcessModules(process, &module, sizeof module, &needed));
    char name[16] = "<unknown>";
    EXPECT_EQ(GetModuleBaseNameA(process, module, name, sizeof name), 0u);
    EXPECT_STREQ(name, "<unknown>");
    PROCESS_MEMORY_COUNTERS counters = {};
    EXPECT_FALSE(GetProcessMemoryInfo(process, &counters, sizeof counters));
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_EQ(open_process_handle_count(), 0);
}
