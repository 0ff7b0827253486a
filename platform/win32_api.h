// The Win32 names that the program is written against: the process scan, the
// memory query, the message box and the icon are written once, against these
// calls. On Windows they are the real ones; elsewhere this header declares a
// stand-in for the few names the program uses, with Windows' widths (DWORD is
// 32 bits, SIZE_T is pointer-wide), and a backend folder supplies them.
//
// Code built for the fake backend uses the stand-in on Windows too: the
// SDK declares these calls as imports from the system's DLLs, which a test's
// own definitions cannot replace. The stand-in's names are C++ ones, so they
// never meet the DLLs' C names at link time.
#pragma once

#if defined(_WIN32) && !defined(KELDA_STAND_IN_API)

// The standard library's std::min and std::max, not the SDK's macros.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#else

#include <cstddef>
#include <cstdint>

typedef uint32_t DWORD;
typedef uint64_t DWORDLONG;
typedef int BOOL;
typedef unsigned int UINT;
typedef size_t SIZE_T;
typedef void* HANDLE;
typedef void* HWND;
typedef void* HICON;
typedef struct kelda_module* HMODULE;
typedef HMODULE HINSTANCE;
typedef const char* LPCSTR;
typedef char* LPSTR;

#define TRUE 1
#define FALSE 0

constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;

#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)))

struct PROCESS_MEMORY_COUNTERS {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
};

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};

// Fills `ids` with up to cb / 4 process ids and sets *bytes_returned to the
// bytes written; a full list means there may be more. FALSE on failure.
BOOL EnumProcesses(DWORD* ids, DWORD cb, DWORD* bytes_returned);
// Null when the process cannot be opened.
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);
// The first module of the process is its program file.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, DWORD* bytes_needed);
// The program's file name without its folder, cut to `size` with a terminator;
// returns the characters written, 0 when nothing was.
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR base_name, DWORD size);
BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb);
BOOL CloseHandle(HANDLE object);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HICON LoadIconA(HINSTANCE instance, LPCSTR icon_name);
HMODULE GetModuleHandleA(LPCSTR module_name);

#endif
