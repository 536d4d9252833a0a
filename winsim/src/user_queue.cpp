// The message queue of each program thread: sent, posted and input messages, the quit, timers;
// the message loop's calls, the one modal loop that boxes, dialogs and menus run, the keyboard,
// thread timers and hotkeys.
#include <algorithm>

#include "baton.h"
#include "clock.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "paint.h"
#include "report.h"
#include "sim.h"
#include "user_queue.h"
#include "user_windows.h"

namespace winsim {

struct QueueState {
  KeyModifiers held;  // the keys the user holds down now (GetAsyncKeyState)
  POINT cursor{320, 240};
  UINT_PTR nextTimerId = 0x7F00;
  std::vector<HotkeyEntry> hotkeys;
  std::vector<std::pair<UINT, UINT>> heldHotkeys;  // combinations another program holds
  // The modal loops of the popup menus open now, the oldest first: the newest has the keyboard of
  // its thread, and while any is open a press activates no window.
  std::vector<ModalFrame*> menuLoops;
  // The window that has the mouse (SetCapture): a dropped combo box list holds it this way.
  HWND capture = nullptr;
};

namespace {

QueueState& Q() { return AreaOf(S().queue); }

ModalFrame* NewestMenuLoop() { return Q().menuLoops.empty() ? nullptr : Q().menuLoops.back(); }

bool TimerDue(const ProcessState* process) {
  return std::any_of(process->timers.begin(), process->timers.end(),
                     [](const Timer& timer) { return timer.due <= NowMs(); });
}

void Deliver(Incoming* request) {
  if (request->task) {
    ProgramCall program;
    request->result = request->task();
  } else {
    request->result = CallWindow(FindWindowObject(request->window), request->message,
                                 request->wParam, request->lParam);
  }
  request->done = true;
}

void DeliverIncoming(ProcessState* process) {
  while (!process->incoming.empty()) {
    Incoming* request = process->incoming.front();
    process->incoming.pop_front();
    Deliver(request);
  }
}

bool HasSentMessage(const ProcessState* process) {
  return std::any_of(process->incoming.begin(), process->incoming.end(),
                     [](const Incoming* request) { return !request->task; });
}

// A thread that waits for another thread's answer to its own send takes the messages sent to it
// meanwhile, as Windows documents and Wine shows (tests/wine/probes/send-probe.cpp); the test's
// tasks wait for its message loop.
void DeliverSentMessages(ProcessState* process) {
  for (;;) {
    auto next = std::find_if(process->incoming.begin(), process->incoming.end(),
                             [](const Incoming* request) { return !request->task; });
    if (next == process->incoming.end()) return;
    Incoming* request = *next;
    process->incoming.erase(next);
    Deliver(request);
  }
}

bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) ||
         message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONUP;
}

// While a window of the thread has the mouse, every mouse message goes to it, a press in another
// window's caption too, as a press in its client area.
bool CapturedBy(const ProcessState* process, MSG& message) {
  Window* holder = FindWindowObject(Q().capture);
  if (holder == nullptr || holder->owner != process) return false;
  message.hwnd = holder->handle;
  if (message.message == WM_NCLBUTTONDOWN) message.message = WM_LBUTTONDOWN;
  if (message.message == WM_NCLBUTTONUP) message.message = WM_LBUTTONUP;
  message.wParam = 0;
  return true;
}

// Input is addressed when the thread takes it: keys go to the window with the focus then (to the
// active window when nothing has it), a mouse message to the window under the pointer, which
// takes nothing while it or a window it is in is disabled or hidden.
bool AddressInput(ProcessState* process, InputEvent& event) {
  MSG& message = event.message;
  if (IsMouseMessage(message.message) && CapturedBy(process, message)) return true;
  if (IsMouseMessage(message.message)) {
    if (!IsReachable(message.hwnd)) return false;
    // A press on a window of an inactive top-level window activates it first.
    bool press = message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
                 message.message == WM_NCLBUTTONDOWN;
    HWND top = TopLevelOf(message.hwnd);
    if (press && process->active != top && NewestMenuLoop() == nullptr) Activate(top);
    return true;
  }
  if (event.addressed) return FindWindowObject(message.hwnd) != nullptr;
  // While a popup menu is open, it has the keyboard.
  if (ModalFrame* menu = NewestMenuLoop(); menu != nullptr && menu->process == process) {
    message.hwnd = menu->window;
    return true;
  }
  HWND target = process->focus != nullptr ? process->focus : process->active;
  if (target == nullptr || FindWindowObject(target) == nullptr) return false;
  message.hwnd = target;
  return true;
}

bool TakeInput(ProcessState* process, MSG* message, bool remove) {
  while (!process->input.empty()) {
    InputEvent event = process->input.front();
    if (!AddressInput(process, event)) {
      process->input.pop_front();  // nobody takes it: the input is lost, as on the platform
      continue;
    }
    if (remove) process->input.pop_front();
    process->keys = event.modifiers;
    *message = event.message;
    message->time = static_cast<DWORD>(NowMs());
    message->pt = Q().cursor;
    return true;
  }
  return false;
}

char CharacterOf(UINT key, const KeyModifiers& keys) {
  if (key >= 'A' && key <= 'Z') {
    if (keys.control) return static_cast<char>(key - 'A' + 1);
    return static_cast<char>(keys.shift ? key : key - 'A' + 'a');
  }
  if (keys.control) return key == VK_RETURN ? '\n' : '\0';
  if (key >= '0' && key <= '9' && !keys.shift) return static_cast<char>(key);
  switch (key) {
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return '\x1b';
    case VK_SPACE: return ' ';
    default: break;
  }
  // The punctuation keys of the US keyboard, unshifted and shifted.
  static const struct {
    UINT key;
    char plain, shifted;
  } others[] = {{'0', '0', ')'}, {'1', '1', '!'}, {'2', '2', '@'}, {'3', '3', '#'},
                {'4', '4', '$'}, {'5', '5', '%'}, {'6', '6', '^'}, {'7', '7', '&'},
                {'8', '8', '*'}, {'9', '9', '('}, {0xBA, ';', ':'}, {0xBB, '=', '+'},
                {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
                {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
                {0xDE, '\'', '"'}};
  for (const auto& other : others) {
    if (other.key == key) return keys.shift ? other.shifted : other.plain;
  }
  return '\0';
}

}  // namespace

bool HasWork(const ProcessState* process) {
  if (process->awaitedSend != nullptr) return process->awaitedSend->done || HasSentMessage(process);
  if (!process->incoming.empty() || !process->posted.empty() || !process->input.empty() ||
      process->quitPosted || process->activateWhenRunning != nullptr ||
      process->deactivateWhenRunning) {
    return true;
  }
  return NeedsPaint(process) || TimerDue(process);
}

// The order of the platform: sent messages, posted messages, input, the quit, paints, timers.
bool FetchMessage(ProcessState* process, MSG* message, bool remove) {
  DeliverIncoming(process);
  // A deactivation by another program's window, and the foreground the system handed to this
  // thread, are taken here, in the thread itself.
  TakeDeactivation(process);
  if (HWND handed = process->activateWhenRunning) {
    process->activateWhenRunning = nullptr;
    if (Foreground() == handed && IsReachable(handed)) Activate(handed);
  }
  if (!process->posted.empty()) {
    *message = process->posted.front();
    if (remove) process->posted.pop_front();
    return true;
  }
  if (TakeInput(process, message, remove)) return true;
  if (process->quitPosted) {
    if (remove) process->quitPosted = false;
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(process->quitCode), 0, 0, {0, 0}};
    return true;
  }
  if (TakePaint(process, message)) return true;
  // Timers come last, when nothing else waits; the earliest due first.
  Timer* due = nullptr;
  for (Timer& timer : process->timers) {
    if (timer.due <= NowMs() && (due == nullptr || timer.due < due->due)) due = &timer;
  }
  if (due == nullptr) return false;
  *message = MSG{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->callback),
                 static_cast<DWORD>(NowMs()), {0, 0}};
  if (remove) due->due = NowMs() + std::max<UINT>(due->elapseMs, 1);
  return true;
}

void QueueInput(const MSG& message, KeyModifiers modifiers, bool addressed) {
  ProcessState* process = nullptr;
  if (Window* window = FindWindowObject(message.hwnd)) process = window->owner;
  if (process == nullptr || process->ended || process->simulated) return;
  process->input.push_back(InputEvent{message, modifiers, addressed});
}

KeyModifiers& HeldKeys() { return Q().held; }
POINT& Cursor() { return Q().cursor; }

const std::vector<HotkeyEntry>& Hotkeys() { return Q().hotkeys; }

void PostToQueue(ProcessState* process, const MSG& message) { process->posted.push_back(message); }

void PressHotkey(UINT modifiers, UINT key) {
  for (const HotkeyEntry& entry : Q().hotkeys) {
    if (entry.modifiers == modifiers && entry.key == key) {
      PostToQueue(entry.process, MSG{entry.owner, WM_HOTKEY, static_cast<WPARAM>(entry.id),
                                     static_cast<LPARAM>((key << 16) | modifiers), 0, {0, 0}});
      return;
    }
  }
}

void HoldHotkey(UINT modifiers, UINT key) { Q().heldHotkeys.emplace_back(modifiers, key); }

void EndQueueOf(ProcessState* process) {
  std::erase_if(Q().hotkeys, [process](const HotkeyEntry& entry) { return entry.process == process; });
  process->timers.clear();
  process->input.clear();
  std::erase_if(Q().menuLoops, [process](const ModalFrame* frame) { return frame->process == process; });
}

void SettleAll() {
  for (int step = 0; step < 1000000; ++step) {
    ProcessState* ready = nullptr;
    for (auto& process : Processes()) {
      if (!process->simulated && !process->ended && HasWork(process.get())) {
        ready = process.get();
        break;
      }
    }
    if (ready == nullptr) return;
    RunProcess(ready);
  }
  Report("a program never stops to wait");
}

bool SendToThreadOf(Window* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ProcessState* owner = window->owner;
  Incoming request;
  request.window = window->handle;
  request.message = message;
  request.wParam = wParam;
  request.lParam = lParam;
  owner->incoming.push_back(&request);
  if (ProcessState* self = CurrentProcess()) {
    // A send made while taking a message inside another send's wait waits inside that one.
    Incoming* outer = self->awaitedSend;
    self->awaitedSend = &request;
    for (;;) {
      DeliverSentMessages(self);
      if (request.done || owner->ended) break;
      Park();
    }
    self->awaitedSend = outer;
  } else {
    SettleAll();
  }
  if (!request.done) {
    // The copy ended (or stopped for good) before it took the message: it stays undelivered.
    std::erase(owner->incoming, &request);
    return false;
  }
  *result = request.result;
  return true;
}

bool SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  Window* target = FindWindowObject(window);
  if (target == nullptr || target->owner->ended) return false;
  if (target->owner->simulated) {
    *result = target->owner->answer(window, message, wParam, lParam);
    return true;
  }
  if (!SendToThreadOf(target, message, wParam, lParam, result)) {
    Fail("a message sent to another program's window was never taken");
    return false;
  }
  return true;
}

ModalFrame* InnermostModal(ProcessState* process) {
  return process == nullptr || process->modal.empty() ? nullptr : process->modal.back();
}

// WM_QUIT inside a modal loop, as measured under Wine in Windows 98 mode (tests/wine/probes/
// modal-probe.cpp: a quit posted before the loop and one posted by a timer inside it, with an
// owner window):
// - a message box and a dialog end at once with IDOK (1), whatever their buttons; the window is
//   destroyed; the quit stays posted, with its exit code, for the loop below; the owner that the
//   box or dialog disabled stays disabled;
// - a popup menu takes the quit off the queue and stays open: the quit is lost.
// The same probe showed that a dialog whose WM_INITDIALOG returns FALSE still gets the focus on
// its first tab stop when it is shown, as one returning TRUE does (see the dialog manager).
bool RunModalLoop(ModalFrame& frame, const std::function<bool(MSG&)>& preTranslate) {
  ProcessState* process = CurrentProcess();
  frame.process = process;
  process->modal.push_back(&frame);
  if (frame.kind == ModalFrame::Menu) Q().menuLoops.push_back(&frame);
  bool quit = false;
  while (!frame.ended && !process->ended) {
    MSG message;
    if (!FetchMessage(process, &message)) {
      Park();
      continue;
    }
    if (message.message == WM_QUIT) {
      if (frame.kind == ModalFrame::Menu) continue;
      process->quitPosted = true;
      process->quitCode = static_cast<int>(message.wParam);
      frame.ended = true;
      frame.result = IDOK;
      quit = true;
      break;
    }
    if (preTranslate && preTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  std::erase(process->modal, &frame);
  std::erase(Q().menuLoops, &frame);
  return !quit;
}

}  // namespace winsim

using namespace winsim;

extern "C" {

BOOL WINAPI GetMessageA(MSG* message, HWND, UINT, UINT) {
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return FALSE;  // no program thread: nothing will ever arrive
  while (!FetchMessage(process, message)) Park();
  return message->message != WM_QUIT;
}

BOOL WINAPI PeekMessageA(MSG* message, HWND, UINT, UINT, UINT remove) {
  ProcessState* process = CurrentProcess();
  if (process == nullptr || message == nullptr) return FALSE;
  return FetchMessage(process, message, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// A key press posts the character it types (with the modifiers held when it was pressed) as the
// next message of the thread.
BOOL WINAPI TranslateMessage(const MSG* message) {
  if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) {
    return FALSE;
  }
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return FALSE;
  // With Alt held the key types a system character (a mnemonic), as Alt alone does not change it.
  bool system = message->message == WM_SYSKEYDOWN;
  KeyModifiers keys = process->keys;
  keys.alt = false;
  char ch = CharacterOf(static_cast<UINT>(message->wParam), keys);
  if (ch == '\0') return FALSE;
  process->posted.push_front(MSG{message->hwnd, system ? static_cast<UINT>(WM_SYSCHAR) : WM_CHAR,
                                 static_cast<unsigned char>(ch), message->lParam, message->time,
                                 message->pt});
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  if (message->message == WM_TIMER && message->lParam != 0) {
    auto callback = reinterpret_cast<TIMERPROC>(message->lParam);
    ProgramCall program;
    callback(message->hwnd, WM_TIMER, message->wParam, static_cast<DWORD>(NowMs()));
    return 0;
  }
  Window* window = FindWindowObject(message->hwnd);
  if (window == nullptr) return 0;
  return CallWindow(window, message->message, message->wParam, message->lParam);
}

HWND WINAPI SetCapture(HWND window) {
  HWND before = GetCapture();
  if (FindWindowObject(window) != nullptr) Q().capture = window;
  return before;
}

BOOL WINAPI ReleaseCapture() {
  Q().capture = nullptr;
  return TRUE;
}

HWND WINAPI GetCapture() { return FindWindowObject(Q().capture) != nullptr ? Q().capture : nullptr; }

BOOL WINAPI PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Log("PostMessageA", {Hex(reinterpret_cast<std::uintptr_t>(handle)), Hex(message), Hex(wParam),
                       Hex(static_cast<std::uintptr_t>(lParam))});
  DWORD error = 0;
  if (TakeFault("PostMessageA", ERROR_NOT_ENOUGH_MEMORY, &error)) return FALSE;
  ProcessState* target = nullptr;
  if (handle == nullptr) {
    target = CurrentProcess();  // a thread message to the caller's own queue
  } else if (Window* window = FindWindowObject(handle)) {
    target = window->owner;
  }
  if (target == nullptr || target->ended) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (target->simulated) return PostToSimulated(FindWindowObject(handle), message, wParam, lParam);
  target->posted.push_back(MSG{handle, message, wParam, lParam, 0, {0, 0}});
  return TRUE;
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  ProcessState* self = CurrentProcess();
  if (window->owner == self || self == nullptr) return CallWindow(window, message, wParam, lParam);
  // A simulated application has no thread: its behaviour answers in this one.
  if (window->owner->simulated) return window->owner->answer(handle, message, wParam, lParam);
  // Another copy's window: deliver in its thread, which runs while this one waits.
  LRESULT result = 0;
  SendToThreadOf(window, message, wParam, lParam, &result);
  return result;
}

void WINAPI PostQuitMessage(int exitCode) {
  Log("PostQuitMessage", {std::to_string(exitCode)});
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return;
  process->quitPosted = true;
  process->quitCode = exitCode;
}

// The keys the user holds at this moment.
SHORT WINAPI GetAsyncKeyState(int key) {
  const KeyModifiers& held = Q().held;
  bool down = (key == VK_SHIFT && held.shift) || (key == VK_CONTROL && held.control) ||
              (key == VK_MENU && held.alt);
  return down ? static_cast<SHORT>(0x8000) : SHORT{0};
}

// The keys as they were when the thread took its last input message.
SHORT WINAPI GetKeyState(int key) {
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return GetAsyncKeyState(key);
  const KeyModifiers& keys = process->keys;
  bool down = (key == VK_SHIFT && keys.shift) || (key == VK_CONTROL && keys.control) ||
              (key == VK_MENU && keys.alt);
  return down ? static_cast<SHORT>(0x8000) : SHORT{0};
}

BOOL WINAPI GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = Q().cursor;
  return TRUE;
}

// The key that types the character on the US keyboard: the virtual key in the low byte, the
// shift state in the high byte (1: Shift, 2: Ctrl); -1 when no key types it.
SHORT WINAPI VkKeyScanA(CHAR ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<SHORT>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<SHORT>(0x100 | c);
  if (c >= '0' && c <= '9') return static_cast<SHORT>(c);
  for (UINT key = 0; key < 0x100; ++key) {
    for (bool shift : {false, true}) {
      KeyModifiers keys;
      keys.shift = shift;
      if (CharacterOf(key, keys) == ch) return static_cast<SHORT>((shift ? 0x100 : 0) | key);
    }
  }
  return -1;
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) {
  Log("SetTimer", {Hex(reinterpret_cast<std::uintptr_t>(window)), Hex(id), std::to_string(elapseMs)});
  QueueState& p = Q();
  ProcessState* process = CurrentProcess();
  DWORD error = 0;
  if (TakeFault("SetTimer", ERROR_NOT_ENOUGH_MEMORY, &error) || process == nullptr) return 0;
  if (window != nullptr && FindWindowObject(window) == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (window == nullptr) {
    id = p.nextTimerId++;  // a thread timer: the system chooses the id
  } else {
    std::erase_if(process->timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  }
  process->timers.push_back(Timer{window, id, elapseMs, callback, NowMs() + elapseMs});
  return window == nullptr ? id : 1;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  Log("KillTimer", {Hex(reinterpret_cast<std::uintptr_t>(window)), Hex(id)});
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return FALSE;
  auto removed = std::erase_if(process->timers,
                               [&](const Timer& t) { return t.window == window && t.id == id; });
  return removed != 0 ? TRUE : FALSE;
}

BOOL WINAPI RegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  Log("RegisterHotKey", {Hex(reinterpret_cast<std::uintptr_t>(window)), std::to_string(id),
                         Hex(modifiers), Hex(key)});
  QueueState& p = Q();
  DWORD error = 0;
  if (TakeFault("RegisterHotKey", ERROR_HOTKEY_ALREADY_REGISTERED, &error)) return FALSE;
  bool taken = std::any_of(p.hotkeys.begin(), p.hotkeys.end(), [&](const HotkeyEntry& e) {
    return (e.modifiers == modifiers && e.key == key) || (e.owner == window && e.id == id);
  });
  taken = taken || std::find(p.heldHotkeys.begin(), p.heldHotkeys.end(),
                             std::make_pair(modifiers, key)) != p.heldHotkeys.end();
  if (FindWindowObject(window) == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (taken) {
    SetError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
  }
  p.hotkeys.push_back(HotkeyEntry{window, id, modifiers, key, CurrentProcess()});
  return TRUE;
}

BOOL WINAPI UnregisterHotKey(HWND window, int id) {
  Log("UnregisterHotKey", {Hex(reinterpret_cast<std::uintptr_t>(window)), std::to_string(id)});
  auto removed = std::erase_if(
      Q().hotkeys, [&](const HotkeyEntry& e) { return e.owner == window && e.id == id; });
  return removed != 0 ? TRUE : FALSE;
}

}  // extern "C"
