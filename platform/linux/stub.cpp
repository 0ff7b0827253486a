// Placeholder until the /proc backend lands.
#include "platform/system_services.h"

// Each call fails or returns null or 0, so a process scan built on them finds nothing to list.
BOOL EnumProcesses(DWORD*, DWORD, DWORD*) { return FALSE; }
HANDLE OpenProcess(DWORD, BOOL, DWORD) { return nullptr; }
BOOL EnumProcessModules(HANDLE, HMODULE*, DWORD, DWORD*) { return FALSE; }
DWORD GetModuleBaseNameA(HANDLE, HMODULE, LPSTR, DWORD) { return 0; }
BOOL GetProcessMemoryInfo(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD) { return FALSE; }
BOOL CloseHandle(HANDLE) { return FALSE; }
// With this failing, memory_load_percent keeps reporting its starting 50.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX*) { return FALSE; }
// Shows nothing and returns at once.
int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) { return 1; }
