#pragma once
// The classic services' names and types on Linux, implemented by this wing and the desktop
// backends (platform/WinApi.h is the name the program includes): a handle is the 32-bit X window
// id, or a Wayland backend's number for a toplevel; processes come from /proc.

#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = std::uint32_t;  // an X window id; 0 is no window
using HANDLE = void*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;
// The calling convention of a function the system calls back: the 32-bit system's own (stdcall)
// on Windows, none of its own here.
#define CALLBACK

// A window handle as a number, as the program shows it.
inline std::uint32_t HandleNumber(HWND window) {
  return window;
}
// The handle of a toolkit's native window id.
inline HWND HandleOf(std::uintptr_t id) {
  return static_cast<HWND>(id);
}

struct POINT {
  std::int32_t x;
  std::int32_t y;
};

struct RECT {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// Laid out as the 32-bit original so that dwSize 296 is the size of a whole entry.
struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  DWORD th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  std::int32_t pcPriClassBase;
  DWORD dwFlags;
  char szExeFile[260];
};
static_assert(sizeof(PROCESSENTRY32) == 296);

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

inline constexpr DWORD TH32CS_SNAPHEAPLIST = 0x1;
inline constexpr DWORD TH32CS_SNAPPROCESS = 0x2;
inline constexpr DWORD TH32CS_SNAPTHREAD = 0x4;
inline constexpr DWORD TH32CS_SNAPMODULE = 0x8;
inline constexpr DWORD TH32CS_SNAPALL = 0xF;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// Calls proc once per top-level window, top of the stacking order first, until it answers FALSE
// (then answers FALSE itself). A top-level window is a child of the root; a framed one is listed
// as the client inside the frame (the window with WM_STATE). Hidden, minimized and
// override-redirect windows are listed too. Titles and process ids of the listed windows are
// fetched before the first call, and GetWindowTextA and GetWindowThreadProcessId answer from
// them while the callbacks run.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
// Whether the X server still knows the window. Inside an EnumWindows callback, for a listed
// window, it costs no round trip yet sees a destroy that another client has completed.
BOOL IsWindow(HWND window);
// Copies the title (_NET_WM_NAME, else WM_NAME converted to UTF-8), cut to maxCount - 1 bytes on
// a character boundary, into buffer; answers its length in bytes (0 and an empty buffer when
// there is none; 0 and ERROR_INVALID_WINDOW_HANDLE when the window is gone).
int GetWindowTextA(HWND window, char* buffer, int maxCount);
// The creating process: the X-Resource extension's local client pid, else _NET_WM_PID. Answers
// that id (a process's main thread has its id), or 0 (and leaves *processId 0) when the window is
// gone or no process can be found.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// A walk over the processes in /proc as they are at the call; 0 when the process services are
// missing. Without TH32CS_SNAPPROCESS in flags the snapshot holds no process.
//
// Executable names are read lazily. processId names the process the caller is after (as the
// original takes the process whose modules go into the snapshot):
//   - processId != 0: only the entry whose th32ProcessID equals processId gets szExeFile; every
//     other entry has an empty szExeFile. While that process runs, its entry comes first and the
//     other processes are listed when the walk first goes past it (the order of a walk is not
//     defined). So the usual walk checks one process and reads one name:
//         HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
//         PROCESSENTRY32 e; e.dwSize = sizeof e;
//         for (BOOL ok = Process32First(s, &e); ok; ok = Process32Next(s, &e))
//           if (e.th32ProcessID == pid) { use(e.szExeFile); break; }
//         CloseHandle(s);
//   - processId == 0: every process is listed at the call, ascending, and every entry gets its
//     name (one read per entry walked: slower).
// A name is the target of /proc/PID/exe (a full path, " (deleted)" dropped), cut to 259 bytes on
// a UTF-8 boundary; empty where the link cannot be read (another user's process): the command
// line and comm, which the process writes itself, are never taken for its executable. Of the other
// fields only dwSize (kept) and th32ProcessID are set.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// FALSE with ERROR_INVALID_PARAMETER when entry->dwSize < 296, ERROR_INVALID_HANDLE for a handle
// that names no open snapshot (0 included), ERROR_NO_MORE_FILES past the last entry.
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL CloseHandle(HANDLE handle);

// The window commands below cost one round trip to the X server each and never wait for the
// window's own program, nor for the window manager but where CloseWindow says so; a vanished
// window sets ERROR_INVALID_WINDOW_HANDLE.
//
// SW_SHOW: a withdrawn window is mapped; a normal one is mapped, raised and activated
// (_NET_ACTIVE_WINDOW as a pager); an iconic one stays iconic. SW_HIDE withdraws the window.
// Answers whether the window was visible before (an iconic window counts as visible); other
// commands: FALSE and ERROR_INVALID_PARAMETER.
BOOL ShowWindow(HWND window, int command);
// WM_SYSCOMMAND with SC_MINIMIZE asks the window manager to iconify the window (ICCCM
// WM_CHANGE_STATE); every message answers 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Iconifies as above and tells whether the desktop minimized the window: FALSE with
// ERROR_ACCESS_DENIED where the window manager refused (a window whose _NET_WM_ALLOWED_ACTIONS
// leave minimize out and that is still not iconic once the manager has had a moment to answer),
// ERROR_CALL_NOT_IMPLEMENTED where no window manager runs, ERROR_INVALID_WINDOW_HANDLE where the
// window is gone. A withdrawn or override-redirect window, which no manager iconifies, is asked
// all the same and answers nonzero.
BOOL CloseWindow(HWND window);
// The outer rectangle, frame (_NET_FRAME_EXTENTS) and border included, in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
// Puts the outer frame's top-left at (x, y) with the outer size width x height, through
// _NET_MOVERESIZE_WINDOW with NorthWest gravity when the window manager supports it (so windows
// of any gravity land alike), else by configuring the window offset by its frame. A size that
// leaves no client area, or a position outside X's 16-bit range: FALSE and
// ERROR_INVALID_PARAMETER. Answers once the request is sent, not once the window has moved.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

DWORD GetLastError();
void SetLastError(DWORD code);
