// The records that winsim keeps and that tests read or hand in: boxes, faults, tray icons,
// registry values, the call log, what windows show, shell links, other applications' behaviour,
// the end of the session, drives, program starts and the open-file dialog's control ids. Plain
// data, shared by the platform areas and the test-facing layer (winsim/desktop.h, machine.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"

namespace winsim {

enum class WindowsVersion { Windows95, Windows98, WindowsNT4 };

struct Box {
  std::string text;
  std::optional<std::string> caption;  // nullopt: no caption given (the system shows "Error")
  UINT style = 0;
  HWND owner = nullptr;
  HWND window = nullptr;  // the box's own window while it is open
};

// One fault on demand: calls of `function` fail as that function fails on Windows, with `error`
// as their result or last error. Counting starts when the fault is added.
struct Fault {
  static constexpr int Always = -1;
  std::string function;   // as named in log(), e.g. "RegSetValueExA"
  int fromCall = 1;       // the first failing call: the n-th matching call from now (1: the next)
  int times = Always;     // how many matching calls fail from there; Always: every one
  DWORD error = 0;        // 0: the error the function usually reports for this failure
  std::string argument;   // only calls naming this (a value name, a process id in decimal, a class
                          // name, a box text, a template "#114" ...); empty: every call
};

struct TrayIcon {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  std::string icon;  // name of the icon resource its picture was loaded from
  std::string tip;
};

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
  std::string text() const;  // the data up to its first NUL
};

struct CallRecord {
  std::string function;
  std::vector<std::string> args;
};

// A timer a program has set and not killed, as the system keeps it.
struct TimerInfo {
  HWND window = nullptr;  // null for a thread timer
  UINT_PTR id = 0;
  UINT elapseMs = 0;
  TIMERPROC callback = nullptr;
  std::uint64_t dueMs = 0;  // virtual time of its next firing
};

struct FontInfo {
  std::string face;
  int height = 0;
  int weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  BYTE charSet = 0;
  BYTE pitchAndFamily = 0;
};

// A text drawn into a window, in the window's client coordinates, with the context's colours and font.
struct DrawnText {
  std::string text;
  int x = 0, y = 0;
  COLORREF colour = 0;
  COLORREF background = 0;
  FontInfo font;
};

// A bitmap copied into a window: the resource it was loaded from and the part that was copied.
struct DrawnBitmap {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// A link file as a program saved it (through IShellLinkA and IPersistFile).
struct ShellLink {
  std::string target;
  std::string arguments;
  std::string iconPath;
  int iconIndex = 0;
  WORD hotkey = 0;
  std::string description;
  std::string workingDirectory;
  std::string relativePath;
  int showCommand = 0;  // 0: never set
  int saves = 0;        // how often a program saved it at this path
};

struct ShellExecuteRecord {
  HWND owner = nullptr;
  std::string verb, file, parameters, folder;
  int show = 0;
};

// ---- The rest of the machine ----

struct AppWindow {
  std::string className = "AppWindow";
  std::string title = "Application";
  bool visible = true;
  bool hung = false;  // the window's thread takes no messages from the moment the app starts
};

// How a simulated application behaves. The defaults are a well-behaved application with one
// visible window that agrees to the end of the session and runs until something ends it.
struct AppSpec {
  std::string commandLine = "C:\\APPS\\APP.EXE";
  std::vector<AppWindow> windows = {AppWindow{}};
  std::chrono::milliseconds answerTime{0};  // time each message takes to process
  bool refusesEndSession = false;           // answers WM_QUERYENDSESSION with FALSE
  bool endsOnEndSession = false;            // ends when WM_ENDSESSION (TRUE) reaches it
  bool endsOnQuit = true;                   // a WM_QUIT posted to it ends its loop and the process
  bool refusesSuspend = false;              // denies PBT_APMQUERYSUSPEND
  std::optional<std::chrono::milliseconds> endsAfter;  // ends on its own this long after its start
  UINT exitCode = 0;                                    // the code it ends with on its own
};

// One message a simulated window processed.
struct Received {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool posted = false;
  std::uint64_t atMs = 0;  // virtual time at which it was processed
};

enum class EndKind { ShutDown, Reboot, PowerOff, LogOff };

struct ExitRequest {
  UINT flags = 0;
  DWORD reserved = 0;
  bool ended = false;                 // the session ended
  std::optional<HWND> vetoedBy;       // the window that answered WM_QUERYENDSESSION with FALSE
  std::optional<DWORD> vetoingPid;
};

struct BroadcastRecord {
  DWORD flags = 0;
  std::optional<DWORD> recipients;  // the value passed in; nullopt: no variable (all components)
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::vector<HWND> delivered;  // application windows that processed it, in order
  long result = 0;
};

struct PowerRequest {
  BOOL suspend = FALSE;
  BOOL force = FALSE;  // the value passed, unchanged
  bool suspended = false;
};

enum class DriveKind { Removable, Fixed, CdRom, Remote, RamDisk };

struct DosRequest {
  DIOC_REGISTERS before{};
  DIOC_REGISTERS after{};
};

struct ProgramStart {
  std::string how;          // "WinExec", "CreateProcessA" or "ShellExecuteExA"
  std::string commandLine;  // as given (WinExec, CreateProcessA)
  UINT show = 0;            // show command (WinExec, ShellExecuteExA)
  DWORD cbSize = 0;         // record size given (STARTUPINFOA, SHELLEXECUTEINFOA)
  ULONG fMask = 0;          // ShellExecuteExA
  std::string verb, file, parameters;  // ShellExecuteExA
  std::string program;      // the program file that was started; empty when none
  std::string arguments;    // what followed the program's name on its command line
  bool started = false;
  DWORD pid = 0;
};


// The open-file dialog's name field and the combo box that shows its folder (winsim/file_dialog.h).
namespace file_dialog {

inline constexpr int NameEdit = 1152;
inline constexpr int FolderCombo = 1137;

}  // namespace file_dialog

}  // namespace winsim
