// Window classes and windows: parent, owner, control id, enabled and visible state, focus, the
// active and the foreground window, z-order, window words and class attributes.
#include <algorithm>
#include <cstring>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "paint.h"
#include "sim.h"
#include "user_windows.h"

namespace winsim {

struct WindowsState {
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> zOrder;  // top-level windows, the frontmost first
  HWND foreground = nullptr;
};

namespace {

WindowsState& W() { return AreaOf(S().windows); }

constexpr int WindowExtraLimit = 40;  // the most window words a class can ask for

std::string Text(LPCSTR text) { return text != nullptr ? text : ""; }

std::string HandleText(HWND window) { return Hex(reinterpret_cast<std::uintptr_t>(window)); }

void RemoveFromZOrder(HWND window) { std::erase(W().zOrder, window); }

bool IsTopmost(HWND handle) {
  const Window* window = FindWindowObject(handle);
  return window != nullptr && (window->exStyle & WS_EX_TOPMOST) != 0;
}

// A window comes to the front of its band: a topmost one (WS_EX_TOPMOST: a system-modal box, a
// menu) in front of every window, any other in front of the others but behind the topmost ones.
void PutInFront(HWND window, bool topmost) {
  RemoveFromZOrder(window);
  std::vector<HWND>& order = W().zOrder;
  auto notTopmost = [](HWND other) { return !IsTopmost(other); };
  auto at = topmost ? order.begin() : std::find_if(order.begin(), order.end(), notTopmost);
  order.insert(at, window);
}

void BringToFront(HWND window) { PutInFront(window, IsTopmost(window)); }

bool IsTopLevel(const Window* window) { return (window->style & WS_CHILD) == 0; }

// When a program's window takes the foreground from another program's, the other program's
// window is deactivated: in its own thread, when it next takes a message (TakeDeactivation), as
// the message goes to another queue.
void DeactivateProgramInFront(const ProcessState* taking) {
  Window* front = FindWindowObject(W().foreground);
  if (front == nullptr || front->owner == taking || front->owner->simulated) return;
  front->owner->deactivateWhenRunning = true;
  front->owner->activateWhenRunning = nullptr;
}

// The foreground window went and its program has no other window the user can reach: the
// frontmost window of another program that the user can reach is the foreground one, activated
// in its own thread.
void HandForegroundToAnotherProgram(const ProcessState* leaving) {
  if (W().foreground != nullptr) return;
  for (HWND candidate : W().zOrder) {
    Window* window = FindWindowObject(candidate);
    if (window == nullptr || window->owner == leaving || window->owner->simulated ||
        window->owner->ended || !IsTopLevel(window) || !IsReachable(candidate)) {
      continue;
    }
    W().foreground = candidate;
    window->owner->activateWhenRunning = candidate;
    return;
  }
}

// After the active window went away or was hidden: its owner, if the user can reach it, else the
// frontmost other window of the thread that the user can reach.
void ActivateNextAfter(Window* gone) {
  ProcessState* process = gone->owner;
  if (process->active != gone->handle) return;
  process->active = nullptr;
  if (process->focus != nullptr && IsChildOrSelf(gone->handle, process->focus)) {
    process->focus = nullptr;
  }
  bool wasForeground = W().foreground == gone->handle;
  if (wasForeground) W().foreground = nullptr;
  HWND next = nullptr;
  if (gone->ownerWindow != nullptr && IsReachable(gone->ownerWindow)) next = gone->ownerWindow;
  for (HWND candidate : W().zOrder) {
    if (next != nullptr) break;
    Window* window = FindWindowObject(candidate);
    if (window != nullptr && window != gone && window->owner == process &&
        IsReachable(candidate)) {
      next = candidate;
    }
  }
  if (next != nullptr) {
    Activate(next);
  } else if (wasForeground) {
    HandForegroundToAnotherProgram(process);
  }
}

void DestroyTree(Window* window) {
  if (window->destroying) return;
  window->destroying = true;
  HWND handle = window->handle;
  // Owned windows go first, then the window itself is told, then its children.
  std::vector<HWND> owned;
  for (auto& [other, object] : W().windows) {
    if (!object->destroyed && object->ownerWindow == handle) owned.push_back(other);
  }
  for (HWND other : owned) {
    if (Window* object = FindWindowObject(other)) DestroyTree(object);
  }
  if (window->style & WS_VISIBLE) {
    if (IsTopLevel(window)) UncoverBelow(handle);
    window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (IsTopLevel(window)) ActivateNextAfter(window);
  }
  CallWindow(window, WM_DESTROY, 0, 0);
  for (HWND child : std::vector<HWND>(window->children)) {
    if (Window* object = FindWindowObject(child)) DestroyTree(object);
  }
  CallWindow(window, WM_NCDESTROY, 0, 0);
  ForgetWindowPaint(handle);
  window->destroyed = true;
  RemoveFromZOrder(handle);
  ProcessState* process = window->owner;
  if (process->focus == handle) process->focus = nullptr;
  if (process->active == handle) process->active = nullptr;
  if (W().foreground == handle) W().foreground = nullptr;
  if (Window* parent = FindWindowObject(window->parent)) std::erase(parent->children, handle);
  std::erase_if(process->timers, [handle](const Timer& timer) { return timer.window == handle; });
}

void SetVisible(Window* window, bool visible, bool activate) {
  bool was = (window->style & WS_VISIBLE) != 0;
  if (visible == was) {
    if (visible && activate && IsTopLevel(window)) Activate(window->handle);
    return;
  }
  CallWindow(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  if (visible) {
    window->style |= WS_VISIBLE;
    InvalidateWindow(window->handle, true);
    if (IsTopLevel(window)) {
      BringToFront(window->handle);
      if (activate) Activate(window->handle);
    }
  } else {
    if (IsTopLevel(window)) UncoverBelow(window->handle);
    window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (IsTopLevel(window)) ActivateNextAfter(window);
    ProcessState* process = window->owner;
    if (process->focus != nullptr && IsChildOrSelf(window->handle, process->focus)) {
      process->focus = nullptr;
    }
  }
}

}  // namespace

Window* WindowRecord(HWND handle) {
  auto it = W().windows.find(handle);
  return it == W().windows.end() ? nullptr : it->second.get();
}

const std::map<HWND, std::unique_ptr<Window>>& AllWindows() { return W().windows; }

Window* AddWindow(std::unique_ptr<Window> window) {
  Window* raw = window.get();
  // Another application's window comes up in front, as a new window does; the desktop lies
  // behind every window and is in no z-order.
  if (IsTopLevel(raw) && raw->className != "#32769") PutInFront(raw->handle, (raw->exStyle & WS_EX_TOPMOST) != 0);
  W().windows[raw->handle] = std::move(window);
  return raw;
}

const std::vector<HWND>& ZOrder() { return W().zOrder; }

HWND Foreground() { return W().foreground; }

Window* FindWindowObject(HWND handle) {
  if (handle == nullptr) return nullptr;
  auto it = W().windows.find(handle);
  if (it == W().windows.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

LRESULT CallWindow(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr || window->proc == nullptr || window->destroyed) return 0;
  if (window->windowClass != nullptr && window->windowClass->system) {
    QuietCalls quiet;
    return window->proc(window->handle, message, wParam, lParam);
  }
  ProgramCall program;
  return window->proc(window->handle, message, wParam, lParam);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(window, message, wParam, lParam);
}

HWND TopLevelOf(HWND handle) {
  Window* window = FindWindowObject(handle);
  while (window != nullptr && !IsTopLevel(window)) {
    Window* parent = FindWindowObject(window->parent);
    if (parent == nullptr) break;
    window = parent;
  }
  return window != nullptr ? window->handle : nullptr;
}

bool IsChildOrSelf(HWND ancestor, HWND handle) {
  for (Window* window = FindWindowObject(handle); window != nullptr;
       window = FindWindowObject(window->parent)) {
    if (window->handle == ancestor) return true;
    if (IsTopLevel(window)) break;
  }
  return false;
}

bool IsReachable(HWND handle) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return false;
  for (; window != nullptr; window = FindWindowObject(window->parent)) {
    if ((window->style & WS_VISIBLE) == 0 || (window->style & WS_DISABLED) != 0) return false;
    if (IsTopLevel(window)) break;
  }
  return true;
}

void Activate(HWND handle) {
  Window* window = FindWindowObject(TopLevelOf(handle));
  if (window == nullptr) return;
  ProcessState* process = window->owner;
  DeactivateProgramInFront(process);
  process->activateWhenRunning = nullptr;
  process->deactivateWhenRunning = false;  // in front again before it took its deactivation
  W().foreground = window->handle;
  BringToFront(window->handle);
  if (process->active == window->handle) return;
  HWND previous = process->active;
  process->active = window->handle;
  if (Window* old = FindWindowObject(previous)) {
    CallWindow(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window->handle));
  }
  CallWindow(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  // A window that kept no focus of its own inside takes the focus itself.
  if (process->active == window->handle &&
      (process->focus == nullptr || !IsChildOrSelf(window->handle, process->focus))) {
    SetFocus(window->handle);
  }
}

ClassInfo* FindClass(ProcessState* process, const std::string& name) {
  if (process == nullptr) return nullptr;
  auto found = process->classes.find(Upper(name));
  return found != process->classes.end() ? found->second.get() : nullptr;
}

std::vector<HWND> GroupOf(HWND handle) {
  Window* control = FindWindowObject(handle);
  Window* parent = control != nullptr ? FindWindowObject(control->parent) : nullptr;
  if (parent == nullptr) return {handle};
  const std::vector<HWND>& siblings = parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), handle);
  if (at == siblings.end()) return {handle};
  auto first = at;
  while (first != siblings.begin()) {
    Window* window = FindWindowObject(*first);
    if (window != nullptr && (window->style & WS_GROUP)) break;
    --first;
  }
  std::vector<HWND> group{*first};
  for (auto it = first + 1; it != siblings.end(); ++it) {
    Window* window = FindWindowObject(*it);
    if (window != nullptr && (window->style & WS_GROUP)) break;
    group.push_back(*it);
  }
  return group;
}

void TakeDeactivation(ProcessState* process) {
  if (!process->deactivateWhenRunning) return;
  process->deactivateWhenRunning = false;
  HWND active = process->active;
  HWND focus = process->focus;
  if (Window* window = FindWindowObject(active)) {
    CallWindow(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(W().foreground));
  }
  process->active = nullptr;
  process->focus = nullptr;
  if (Window* window = FindWindowObject(focus)) CallWindow(window, WM_KILLFOCUS, 0, 0);
}

void EndWindowsOf(const ProcessState* process) {
  WindowsState& state = W();
  bool hadForeground = false;
  for (auto& [handle, window] : state.windows) {
    if (window->owner == process && !window->destroyed) {
      window->destroyed = true;
      RemoveFromZOrder(handle);
      if (state.foreground == handle) {
        state.foreground = nullptr;
        hadForeground = true;
      }
    }
  }
  if (hadForeground) HandForegroundToAnotherProgram(process);
}

}  // namespace winsim

using namespace winsim;

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  ProcessState* process = CurrentProcess();
  Log("RegisterClassA", {wc != nullptr ? Text(wc->lpszClassName) : "(null)"});
  DWORD error = 0;
  if (TakeFault("RegisterClassA", ERROR_NOT_ENOUGH_MEMORY, &error)) return 0;
  if (process == nullptr || wc == nullptr || wc->lpszClassName == nullptr ||
      wc->lpfnWndProc == nullptr || wc->cbWndExtra < 0 || wc->cbWndExtra > WindowExtraLimit) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key = Upper(wc->lpszClassName);
  ClassInfo* existing = FindClass(process, key);
  if (existing != nullptr && !existing->system) {
    SetError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto info = std::make_unique<ClassInfo>();
  info->wc = *wc;
  info->name = wc->lpszClassName;
  process->classes[key] = std::move(info);
  return static_cast<ATOM>(0xC000 + process->classes.size());
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  (void)instance;
  ProcessState* process = CurrentProcess();
  Log("CreateWindowExA", {Text(className), Text(title), Hex(style), Hex(exStyle)});
  DWORD error = 0;
  if (TakeFault("CreateWindowExA", Text(className), ERROR_NOT_ENOUGH_MEMORY, &error)) {
    return nullptr;
  }
  ClassInfo* windowClass = className != nullptr ? FindClass(process, className) : nullptr;
  if (windowClass == nullptr) {
    SetError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parentWindow = FindWindowObject(parent);
  if ((style & WS_CHILD) != 0 && parentWindow == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  window->handle = static_cast<HWND>(NewHandle());
  window->owner = process;
  window->windowClass = windowClass;
  window->className = windowClass->name;
  window->title = Text(title);
  window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  window->exStyle = exStyle;
  window->x = x, window->y = y, window->width = width, window->height = height;
  window->proc = windowClass->wc.lpfnWndProc;
  window->classIcon = windowClass->wc.hIcon;
  if (style & WS_CHILD) {
    window->parent = parent;
    window->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu));
    parentWindow->children.push_back(window->handle);
  } else {
    // The owner of a top-level window is always a top-level window.
    window->ownerWindow = TopLevelOf(parent);
    PutInFront(window->handle, (exStyle & WS_EX_TOPMOST) != 0);
  }
  Window* raw = window.get();
  HWND handle = raw->handle;
  W().windows[handle] = std::move(window);
  if (!CallWindow(raw, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(param))) {
    DestroyTree(raw);
    return nullptr;
  }
  if (CallWindow(raw, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if ((style & WS_VISIBLE) && FindWindowObject(handle) != nullptr) {
    SetVisible(raw, true, (style & WS_CHILD) == 0);
  }
  return FindWindowObject(handle) != nullptr ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  Log("DestroyWindow", {HandleText(handle)});
  Window* window = FindWindowObject(handle);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DestroyTree(window);
  return TRUE;
}

// Shows or hides the window; returns whether it was visible before.
BOOL WINAPI ShowWindow(HWND handle, int showCommand) {
  Log("ShowWindow", {HandleText(handle), std::to_string(showCommand)});
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return FALSE;
  BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
  bool activate = showCommand != SW_SHOWNOACTIVATE && showCommand != SW_SHOWNA &&
                  showCommand != SW_SHOWMINNOACTIVE;
  SetVisible(window, showCommand != SW_HIDE, activate);
  return wasVisible;
}


LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = FindWindowObject(handle);
  LRESULT painted = 0;
  if (window != nullptr && DefaultPaint(handle, message, wParam, &painted)) return painted;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_SETTEXT:
      if (window != nullptr) window->title = Text(reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_GETTEXTLENGTH:
      return window != nullptr ? static_cast<LRESULT>(window->title.size()) : 0;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lParam);
      if (window == nullptr || buffer == nullptr || wParam == 0) return 0;
      std::size_t count = std::min<std::size_t>(window->title.size(), wParam - 1);
      std::memcpy(buffer, window->title.data(), count);
      buffer[count] = '\0';
      return static_cast<LRESULT>(count);
    }
    case WM_NCLBUTTONDOWN:
      // A press on the close box asks the window to close, as the system menu's Close does.
      if (wParam == HTCLOSE && window != nullptr && (window->style & WS_SYSMENU) != 0) {
        Send(handle, WM_SYSCOMMAND, SC_CLOSE, lParam);
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(handle, WM_CLOSE, 0, 0);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return 0;
  }
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

BOOL WINAPI IsWindow(HWND handle) { return FindWindowObject(handle) != nullptr; }

BOOL WINAPI IsWindowEnabled(HWND handle) {
  Window* window = FindWindowObject(handle);
  return window != nullptr && (window->style & WS_DISABLED) == 0;
}

// Visible when it and every window it is in are visible.
BOOL WINAPI IsWindowVisible(HWND handle) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return FALSE;
  for (; window != nullptr; window = FindWindowObject(window->parent)) {
    if ((window->style & WS_VISIBLE) == 0) return FALSE;
    if (IsTopLevel(window)) break;
  }
  return TRUE;
}

// Returns whether the window was disabled before.
BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
  Log("EnableWindow", {HandleText(handle), std::to_string(enable)});
  Window* window = FindWindowObject(handle);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL wasDisabled = (window->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    window->style &= ~static_cast<DWORD>(WS_DISABLED);
    CallWindow(window, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    window->style |= WS_DISABLED;
    // A disabled window keeps no focus.
    ProcessState* process = window->owner;
    if (process->focus != nullptr && IsChildOrSelf(handle, process->focus)) SetFocus(nullptr);
    CallWindow(window, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// The parent of a child window, the owner of a top-level one.
HWND WINAPI GetParent(HWND handle) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return IsTopLevel(window) ? window->ownerWindow : window->parent;
}

HWND WINAPI GetWindow(HWND handle, UINT relation) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return nullptr;
  if (relation == GW_OWNER) return IsTopLevel(window) ? window->ownerWindow : nullptr;
  if (relation == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  const std::vector<HWND>* siblings = &W().zOrder;
  if (Window* parent = FindWindowObject(window->parent); parent != nullptr && !IsTopLevel(window)) {
    siblings = &parent->children;
  }
  if (siblings->empty()) return nullptr;
  auto at = std::find(siblings->begin(), siblings->end(), handle);
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return at == siblings->end() || at + 1 == siblings->end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings->begin() || at == siblings->end() ? nullptr : *(at - 1);
    default: return nullptr;
  }
}

int WINAPI GetDlgCtrlID(HWND handle) {
  Window* window = FindWindowObject(handle);
  return window != nullptr && !IsTopLevel(window) ? window->id : 0;
}

// Gives a window of the calling thread the keyboard focus; returns the window that had it.
HWND WINAPI SetFocus(HWND handle) {
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return nullptr;
  HWND previous = process->focus;
  if (handle == nullptr) {
    process->focus = nullptr;
    if (Window* old = FindWindowObject(previous)) CallWindow(old, WM_KILLFOCUS, 0, 0);
    return previous;
  }
  Window* window = FindWindowObject(handle);
  if (window == nullptr || window->owner != process) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (previous == handle) return previous;
  HWND top = TopLevelOf(handle);
  HWND losing = previous;
  if (process->active != top) {
    Activate(top);  // the activated window may move the focus on its own
    if (process->focus == handle) return previous;
    losing = process->focus;
  }
  process->focus = handle;
  if (Window* old = FindWindowObject(losing)) {
    CallWindow(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  }
  if (process->focus == handle) {
    CallWindow(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
  }
  return previous;
}

HWND WINAPI GetFocus() {
  ProcessState* process = CurrentProcess();
  return process != nullptr ? process->focus : nullptr;
}

HWND WINAPI GetActiveWindow() {
  ProcessState* process = CurrentProcess();
  return process != nullptr ? process->active : nullptr;
}

HWND WINAPI SetActiveWindow(HWND handle) {
  ProcessState* process = CurrentProcess();
  Window* window = FindWindowObject(handle);
  if (process == nullptr || window == nullptr || window->owner != process) return nullptr;
  HWND previous = process->active;
  Activate(handle);
  return previous;
}

HWND WINAPI GetForegroundWindow() { return W().foreground; }

// Windows 98 lets the program that the user acts on bring its window to the front; winsim lets
// every program do so (a tray notification counts as the user acting on it).
BOOL WINAPI SetForegroundWindow(HWND handle) {
  Log("SetForegroundWindow", {HandleText(handle)});
  Window* window = FindWindowObject(TopLevelOf(handle));
  if (window == nullptr) return FALSE;
  if (window->owner->simulated) {
    W().foreground = window->handle;
    BringToFront(window->handle);
    return TRUE;
  }
  Activate(window->handle);
  return TRUE;
}

// The text up to the caller's capacity, cut with its NUL; the result is the count copied.
int WINAPI GetWindowTextA(HWND handle, LPSTR text, int size) {
  if (text == nullptr || size <= 0) return 0;
  text[0] = '\0';
  Window* window = FindWindowObject(handle);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (window->owner->simulated) {
    std::size_t count = std::min<std::size_t>(window->title.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, window->title.data(), count);
    text[count] = '\0';
    return static_cast<int>(count);
  }
  return static_cast<int>(Send(handle, WM_GETTEXT, static_cast<WPARAM>(size),
                               reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthA(HWND handle) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return 0;
  if (window->owner->simulated) return static_cast<int>(window->title.size());
  return static_cast<int>(Send(handle, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
  Log("SetWindowTextA", {HandleText(handle), Text(text)});
  if (FindWindowObject(handle) == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Send(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int WINAPI GetClassNameA(HWND handle, LPSTR name, int size) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || name == nullptr || size <= 0) return 0;
  std::size_t count = std::min<std::size_t>(window->className.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(name, window->className.data(), count);
  name[count] = '\0';
  return static_cast<int>(count);
}

LONG WINAPI GetWindowLongA(HWND handle, int index) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWL_ID: return window->id;
    case GWL_HWNDPARENT:
      return static_cast<LONG>(reinterpret_cast<std::intptr_t>(
          IsTopLevel(window) ? window->ownerWindow : window->parent));
    case GWL_HINSTANCE:
      return static_cast<LONG>(reinterpret_cast<std::intptr_t>(window->owner->instance));
    default: break;
  }
  auto found = window->words.find(index);
  return found != window->words.end() ? static_cast<LONG>(found->second) : 0;
}

// Window words hold 32 bits, as on Windows; the previous value is returned.
LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG previous = GetWindowLongA(handle, index);
  switch (index) {
    case GWL_STYLE: window->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: window->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: window->id = value; break;
    default: window->words[index] = value; break;
  }
  return previous;
}

// A program's own words (index 0 and up) keep every bit of the value; the system's words
// (negative indexes) are the 32-bit ones above.
LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || index < 0) return GetWindowLongA(handle, index);
  auto found = window->words.find(index);
  return found != window->words.end() ? found->second : 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || index < 0) {
    return SetWindowLongA(handle, index, static_cast<LONG>(value));
  }
  LONG_PTR previous = GetWindowLongPtrA(handle, index);
  window->words[index] = value;
  return previous;
}

// Class attributes belong to the class of the calling process: a change is seen by every window
// of that class in the process, and by none of another process.
DWORD WINAPI GetClassLongA(HWND handle, int index) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || window->windowClass == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const WNDCLASSA& wc = window->windowClass->wc;
  switch (index) {
    case GCL_HCURSOR: return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(wc.hCursor));
    case GCL_HICON: return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(wc.hIcon));
    case GCL_HBRBACKGROUND:
      return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(wc.hbrBackground));
    case GCL_STYLE: return wc.style;
    case GCL_CBWNDEXTRA: return static_cast<DWORD>(wc.cbWndExtra);
    case GCL_CBCLSEXTRA: return static_cast<DWORD>(wc.cbClsExtra);
    default:
      SetError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

DWORD WINAPI SetClassLongA(HWND handle, int index, LONG value) {
  Log("SetClassLongA", {HandleText(handle), std::to_string(index), Hex(static_cast<DWORD>(value))});
  Window* window = FindWindowObject(handle);
  if (window == nullptr || window->windowClass == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  DWORD previous = GetClassLongA(handle, index);
  WNDCLASSA& wc = window->windowClass->wc;
  auto asHandle = [value] { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<DWORD>(value))); };
  switch (index) {
    case GCL_HCURSOR: wc.hCursor = static_cast<HCURSOR>(asHandle()); break;
    case GCL_HICON: wc.hIcon = static_cast<HICON>(asHandle()); break;
    case GCL_HBRBACKGROUND: wc.hbrBackground = static_cast<HBRUSH>(asHandle()); break;
    case GCL_STYLE: wc.style = static_cast<UINT>(value); break;
    default:
      SetError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return previous;
}

BOOL WINAPI GetWindowRect(HWND handle, RECT* rect) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  int x = window->x, y = window->y;
  for (Window* parent = FindWindowObject(window->parent); parent != nullptr && !IsTopLevel(window);
       parent = FindWindowObject(parent->parent)) {
    x += parent->x, y += parent->y;
    if (IsTopLevel(parent)) break;
  }
  *rect = RECT{x, y, x + window->width, y + window->height};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, RECT* rect) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, window->width, window->height};
  return TRUE;
}

}  // extern "C"
