// The one door from the program to the operating system.
//
// The process scan and the memory query are written once, against the Win32
// calls. On Windows these are the real ones; elsewhere this header declares a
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

#include <cstdint>
#include <cstdio>
#include <string>

class Fl_Window;

constexpr int APP_ICON_ID = 101;

// The physical-memory load in whole percent, 0 to 100. When the system
// refuses the query it repeats the last load it read (50 before any), so a
// failed query draws a flat line and never moves the graph's zoom.
double memory_load_percent();

// The program file's name without its folder, in UTF-8 on every system, as
// the name field gives the typed name and as the log holds it; cut to `size`
// bytes with a terminator. Returns the bytes written, 0 when nothing was.
// Windows' GetModuleBaseNameA answers in the code page of the system's
// locale instead, which a typed name in UTF-8 does not match.
DWORD module_base_name_utf8(HANDLE process, HMODULE module, char* name, DWORD size);
// A name given on the command line, in UTF-8 as the scan gives names. Windows
// hands a console program its arguments in the code page of the system's
// locale (a letter that code page lacks arrives as "?" and matches nothing);
// elsewhere they are the bytes typed, and stay as they are.
std::string argument_in_utf8(const char* argument);

// The program's one message box: caption "Orvane", error icon, one OK
// button; returns when the user has dismissed it. It belongs to `owner`, the
// window whose work it reports: it stays in front of that window, which takes
// no clicks or keys until the box is closed.
void error_box(const char* text, Fl_Window* owner);
// The system's handle of a shown toolkit window, as a message box's owner;
// null where the backend's box needs none.
HWND window_handle(Fl_Window* window);

// For a program that works in ticks without a window: from this call on, a
// request to stop (Ctrl+C, the system asking politely, the terminal closing)
// is held until the program asks for it between ticks, so the work in
// progress is never cut off. A program started with nohup outlives its
// terminal.
void hold_stop_requests();
// Sleeps for up to `seconds`, waking for nothing else; true as soon as a stop
// has been requested, also when one came while the program was busy, false
// when the time has run out.
bool wait_for_stop_request(double seconds);
// For the window program: a request to stop calls `stop` from the event loop,
// between events, so never in the middle of a tick.
void watch_stop_requests(void (*stop)());
// Both programs call one of the two above. From then on a write that the
// system refuses (a file-size limit, a pipe whose reader has gone) fails like
// a full disk, instead of ending the program.

// Gives the file at `temporary` the name `path` in one step, replacing the
// file that had it, so a reader opening `path` finds the old file or the new,
// never neither and never half of one. Both are in the same folder. False
// (with errno set) when it could not.
bool move_into_place(const char* temporary, const char* path);

// FLTK takes a window icon in a different form on each system.
void set_window_icon(Fl_Window* window, HICON icon);

// The log file is opened through these, so that the program never waits on
// it for long, the writers that share one file take turns, and every tick can
// take back a write that did not get in whole.
struct appending_file {
    std::FILE* file;
    // Both taken while the file is locked, so no other writer changes them
    // before the tick is over.
    uint64_t size;
    // -1 when the file is empty, or may be written but not read.
    int last_byte;
};
// Opens `path` to append in binary mode, creating a regular file when nothing
// is there, without waiting on what is there; then takes the lock that every
// writer of a log takes for its tick, waiting up to `lock_wait_seconds` for
// another writer to finish. False when it cannot be opened, when what was
// opened is not a regular file (a symbolic link to one is followed), or when
// the lock did not come in time. A FIFO would hold the open until a reader
// came, freezing the window, and a write after its reader left would end the
// program with SIGPIPE; a socket or a device (/dev/full, a terminal) keeps no
// lines to read later. None of them can be cut back to a size. A file system
// that keeps no locks is written without one.
bool open_locked_to_append(const char* path, double lock_wait_seconds, appending_file& opened);
// Cuts the open file back to `size` bytes; false when the system refuses.
// Through the open file rather than its path, so that it reaches the file
// written even when the name has since been given to another one.
bool truncate_open_file(std::FILE* file, uint64_t size);
// Gives the lock up and closes the file; false when the close failed.
bool unlock_and_close(std::FILE* file);

// Creates `path` as a new, empty file to write in binary mode, never
// following a link and never opening what is already there (a FIFO, a link
// to another file, another program's file of the same name): null, with
// errno EEXIST, when anything has that name.
std::FILE* create_new_file(const char* path);
