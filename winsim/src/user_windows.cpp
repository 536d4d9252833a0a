// Window classes, windows, the message queue and the message loop of each program copy.
#include <algorithm>

#include "machine_state.h"
#include "state.h"

namespace winsim {

Window* FindWindowObject(HWND handle) {
  auto it = P().windows.find(handle);
  if (it == P().windows.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

LRESULT CallWindow(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr || window->proc == nullptr) return 0;
  return window->proc(window->handle, message, wParam, lParam);
}

namespace {

bool TimerDue(const ProcessState* process) {
  return std::any_of(process->timers.begin(), process->timers.end(),
                     [](const Timer& timer) { return timer.due <= P().nowMs; });
}

void DeliverIncoming(ProcessState* process) {
  while (!process->incoming.empty()) {
    Incoming* request = process->incoming.front();
    process->incoming.pop_front();
    if (request->task) {
      request->result = request->task();
    } else {
      request->result = CallWindow(FindWindowObject(request->window), request->message,
                                   request->wParam, request->lParam);
    }
    request->done = true;
  }
}

}  // namespace

bool HasWork(const ProcessState* process) {
  if (process->awaitedSend != nullptr) return process->awaitedSend->done;
  if (!process->incoming.empty() || !process->posted.empty() || process->quitPosted) return true;
  for (const OpenBox* box : process->openBoxes) {
    if (box->answer) return true;
  }
  return TimerDue(process);
}

bool FetchMessage(ProcessState* process, MSG* message, bool allowQuit) {
  DeliverIncoming(process);
  if (!process->posted.empty()) {
    *message = process->posted.front();
    process->posted.pop_front();
    return true;
  }
  if (process->quitPosted && allowQuit) {
    process->quitPosted = false;
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(process->quitCode), 0, 0, {0, 0}};
    return true;
  }
  // Timers come last, when nothing else waits, as on the platform; the earliest due first.
  Timer* due = nullptr;
  for (Timer& timer : process->timers) {
    if (timer.due <= P().nowMs && (due == nullptr || timer.due < due->due)) due = &timer;
  }
  if (due == nullptr) return false;
  *message = MSG{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->callback),
                 static_cast<DWORD>(P().nowMs), {0, 0}};
  due->due = P().nowMs + std::max<UINT>(due->elapseMs, 1);
  return true;
}

void EndProcessResources(ProcessState* process) {
  Platform& p = P();
  for (auto& [handle, window] : p.windows) {
    if (window->owner == process) window->destroyed = true;
  }
  std::erase_if(p.hotkeys, [process](const HotkeyEntry& entry) { return entry.process == process; });
  process->timers.clear();
}

}  // namespace winsim

using namespace winsim;

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  ProcessState* process = CurrentProcess();
  Log("RegisterClassA", {wc->lpszClassName});
  std::string key = Upper(wc->lpszClassName);
  if (process->classes.count(key) != 0) return 0;  // already registered by this process
  process->classes[key] = ClassInfo{*wc, wc->lpszClassName};
  return static_cast<ATOM>(0xC000 + process->classes.size());
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  (void)parent, (void)menu, (void)instance;
  ProcessState* process = CurrentProcess();
  Log("CreateWindowExA", {className, title != nullptr ? title : "", Hex(style), Hex(exStyle)});
  auto found = process->classes.find(Upper(className));
  if (found == process->classes.end()) return nullptr;
  auto window = std::make_unique<Window>();
  window->handle = static_cast<HWND>(NewHandle());
  window->owner = process;
  window->className = found->second.name;
  window->title = title != nullptr ? title : "";
  window->style = style;
  window->exStyle = exStyle;
  window->x = x, window->y = y, window->width = width, window->height = height;
  window->proc = found->second.wc.lpfnWndProc;
  window->classIcon = found->second.wc.hIcon;
  Window* raw = window.get();
  P().windows[raw->handle] = std::move(window);
  if (!CallWindow(raw, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(param))) {
    raw->destroyed = true;
    return nullptr;
  }
  if (CallWindow(raw, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(raw->handle);
    return nullptr;
  }
  return raw->handle;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  Log("DestroyWindow", {Hex(reinterpret_cast<std::uintptr_t>(handle))});
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return FALSE;
  CallWindow(window, WM_DESTROY, 0, 0);
  CallWindow(window, WM_NCDESTROY, 0, 0);
  window->destroyed = true;
  // Timers of the window go with it.
  std::erase_if(window->owner->timers, [handle](const Timer& timer) { return timer.window == handle; });
  return TRUE;
}

// Shows or hides the window; returns whether it was visible before.
BOOL WINAPI ShowWindow(HWND handle, int showCommand) {
  Log("ShowWindow", {Hex(reinterpret_cast<std::uintptr_t>(handle)), std::to_string(showCommand)});
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return FALSE;
  BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
  if (showCommand == 0) {  // SW_HIDE
    window->style &= ~static_cast<DWORD>(WS_VISIBLE);
  } else {
    window->style |= WS_VISIBLE;
  }
  return wasVisible;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam, (void)lParam;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      return 0;
  }
}

BOOL WINAPI GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
  (void)window, (void)first, (void)last;
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return FALSE;  // no program thread: nothing will ever arrive
  while (!FetchMessage(process, message, true)) Park();
  return message->message != WM_QUIT;
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  (void)message;
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (message->message == WM_TIMER && message->lParam != 0) {
    auto callback = reinterpret_cast<TIMERPROC>(message->lParam);
    callback(message->hwnd, WM_TIMER, message->wParam, static_cast<DWORD>(P().nowMs));
    return 0;
  }
  Window* window = FindWindowObject(message->hwnd);
  if (window == nullptr) return 0;
  return CallWindow(window, message->message, message->wParam, message->lParam);
}

BOOL WINAPI PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Log("PostMessageA", {Hex(reinterpret_cast<std::uintptr_t>(handle)), Hex(message), Hex(wParam),
                       Hex(static_cast<std::uintptr_t>(lParam))});
  ProcessState* target = nullptr;
  if (handle == nullptr) {
    target = CurrentProcess();  // a thread message to the caller's own queue
  } else if (Window* window = FindWindowObject(handle)) {
    target = window->owner;
  }
  if (target == nullptr || target->ended) return FALSE;
  if (target->simulated) return PostToSimulated(FindWindowObject(handle), message, wParam, lParam);
  target->posted.push_back(MSG{handle, message, wParam, lParam, 0, {0, 0}});
  return TRUE;
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return 0;
  if (window->owner == CurrentProcess()) return CallWindow(window, message, wParam, lParam);
  // A simulated application has no thread: its behaviour answers in this one.
  if (window->owner->simulated) return window->owner->answer(handle, message, wParam, lParam);
  // Another copy's window: deliver in its thread, which runs while this one waits.
  Incoming request;
  request.window = handle;
  request.message = message;
  request.wParam = wParam;
  request.lParam = lParam;
  ProcessState* self = CurrentProcess();
  window->owner->incoming.push_back(&request);
  self->awaitedSend = &request;
  while (!request.done && !window->owner->ended) Park();
  self->awaitedSend = nullptr;
  return request.result;
}

void WINAPI PostQuitMessage(int exitCode) {
  Log("PostQuitMessage", {std::to_string(exitCode)});
  ProcessState* process = CurrentProcess();
  process->quitPosted = true;
  process->quitCode = exitCode;
}

SHORT WINAPI GetAsyncKeyState(int key) {
  if (key == VK_SHIFT && P().shiftDown) return static_cast<SHORT>(0x8000);
  return 0;
}

}  // extern "C"
