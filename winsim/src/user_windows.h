// Windows (user_windows.cpp): every window of the session by handle, the z-order of the top-level
// windows and the foreground window; parent, owner, focus, activation and window words.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process.h"

namespace winsim {

// What the system's controls keep for themselves.
struct ControlData {
  UINT check = BST_UNCHECKED;   // buttons
  bool pushed = false;          // buttons: held down by the mouse or the space bar
  std::size_t selStart = 0;     // edits: the selection, or the caret where both are equal
  std::size_t selEnd = 0;
  std::size_t anchor = 0;       // edits: where a selection made with Shift began
  std::size_t limit = 30000;    // edits: the most text typing can make
  bool modified = false;
};

struct Window {
  HWND handle = nullptr;
  ProcessState* owner = nullptr;  // the process (and its one thread) that made the window
  ClassInfo* windowClass = nullptr;
  std::string className;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;       // child windows: the window they are in
  HWND ownerWindow = nullptr;  // top-level windows: the window that owns them
  int id = 0;                  // child windows: the control id
  std::vector<HWND> children;  // in z-order, the first on top (creation order)
  std::map<int, LONG_PTR> words;  // window words by index (DWL_MSGRESULT, GWL_USERDATA ...)
  HICON classIcon = nullptr;
  ControlData control;
  bool destroyed = false;
  bool destroying = false;
};

// The window with that handle, or null when there is none or it is destroyed.
Window* FindWindowObject(HWND handle);
// The record of a window, destroyed or not (a destroyed window still tells who made it).
Window* WindowRecord(HWND handle);
// Every window record of the session by handle (the order windows were made in).
const std::map<HWND, std::unique_ptr<Window>>& AllWindows();
// Takes a window made outside CreateWindowExA (the desktop, a simulated application's).
Window* AddWindow(std::unique_ptr<Window> window);
// Top-level windows, the frontmost first.
const std::vector<HWND>& ZOrder();
HWND Foreground();

LRESULT CallWindow(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends in the caller's thread or, for another thread's window, through its queue.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The process has ended: its windows are gone at once, without a message.
void EndWindowsOf(const ProcessState* process);
// The top-level window a window is in (itself when it is top-level).
HWND TopLevelOf(HWND window);
bool IsChildOrSelf(HWND ancestor, HWND window);
// The members of a control's group: from the last sibling with WS_GROUP at or before it to the
// sibling before the next one with WS_GROUP.
std::vector<HWND> GroupOf(HWND control);
// Whether the user can reach the window: it and every window it is in are visible and enabled.
bool IsReachable(HWND window);
// Makes a top-level window the active (and foreground) window of its thread.
void Activate(HWND window);
// In the thread of a program whose window lost the foreground to another program's: its active
// window is told it is deactivated (a dialog keeps the control that had the focus, to give it
// back when it is activated again), and the thread keeps no active window and no focus while it
// is behind, as the focus is the active window or a window in it.
void TakeDeactivation(ProcessState* process);
// The class `name` for `process`: its own, or its copy of a system class; null when none.
ClassInfo* FindClass(ProcessState* process, const std::string& name);

}  // namespace winsim
