// Message boxes and beeps, thread timers, hotkeys, and the scripted user.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "state.h"

using namespace winsim;

namespace {

std::string CaptionText(LPCSTR caption) { return caption != nullptr ? caption : "(none)"; }

}  // namespace

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  Log("MessageBoxA", {text != nullptr ? text : "", CaptionText(caption), Hex(style)});
  Platform& p = P();
  Box box{text != nullptr ? text : "",
          caption != nullptr ? std::optional<std::string>(caption) : std::nullopt, style, owner};
  p.boxes.push_back(box);
  ProcessState* process = CurrentProcess();
  if (!p.scriptedAnswers.empty()) {
    int answer = p.scriptedAnswers.front();
    p.scriptedAnswers.pop_front();
    return answer;
  }
  if (process == nullptr) return IDOK;  // no user on the test thread: the box is taken as read
  OpenBox open{box, std::nullopt};
  process->openBoxes.push_back(&open);
  // The box's own loop: the copy's other windows and timers are served while it is up. A quit
  // message ends the box at once with IDOK, whatever its buttons, and stays posted for the caller's
  // loop (as measured under Wine).
  while (!open.answer) {
    bool quitWaiting = process->quitPosted ||
                       std::any_of(process->posted.begin(), process->posted.end(),
                                   [](const MSG& m) { return m.message == WM_QUIT; });
    if (quitWaiting) {
      open.answer = IDOK;
      break;
    }
    MSG message;
    if (FetchMessage(process, &message, false)) {
      DispatchMessageA(&message);
    } else {
      Park();
    }
  }
  std::erase(process->openBoxes, &open);
  return *open.answer;
}

BOOL WINAPI MessageBeep(UINT type) {
  Log("MessageBeep", {Hex(type)});
  P().beeps.push_back(type);
  return TRUE;
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) {
  Log("SetTimer", {Hex(reinterpret_cast<std::uintptr_t>(window)), Hex(id), std::to_string(elapseMs)});
  Platform& p = P();
  ProcessState* process = CurrentProcess();
  if (p.setTimerFaults > 0) {
    --p.setTimerFaults;
    return 0;
  }
  if (window == nullptr) {
    id = p.nextTimerId++;  // a thread timer: the system chooses the id
  } else {
    std::erase_if(process->timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  }
  process->timers.push_back(Timer{window, id, elapseMs, callback, p.nowMs + elapseMs});
  return window == nullptr ? id : 1;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  Log("KillTimer", {Hex(reinterpret_cast<std::uintptr_t>(window)), Hex(id)});
  ProcessState* process = CurrentProcess();
  auto removed = std::erase_if(process->timers,
                               [&](const Timer& t) { return t.window == window && t.id == id; });
  return removed != 0 ? TRUE : FALSE;
}

BOOL WINAPI RegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  Log("RegisterHotKey", {Hex(reinterpret_cast<std::uintptr_t>(window)), std::to_string(id),
                         Hex(modifiers), Hex(key)});
  Platform& p = P();
  bool taken = std::any_of(p.hotkeys.begin(), p.hotkeys.end(), [&](const HotkeyEntry& e) {
    return (e.modifiers == modifiers && e.key == key) || (e.owner == window && e.id == id);
  });
  taken = taken || std::find(p.heldHotkeys.begin(), p.heldHotkeys.end(),
                             std::make_pair(modifiers, key)) != p.heldHotkeys.end();
  if (taken || FindWindowObject(window) == nullptr) return FALSE;
  p.hotkeys.push_back(HotkeyEntry{window, id, modifiers, key, CurrentProcess()});
  return TRUE;
}

BOOL WINAPI UnregisterHotKey(HWND window, int id) {
  Log("UnregisterHotKey", {Hex(reinterpret_cast<std::uintptr_t>(window)), std::to_string(id)});
  auto removed = std::erase_if(
      P().hotkeys, [&](const HotkeyEntry& e) { return e.owner == window && e.id == id; });
  return removed != 0 ? TRUE : FALSE;
}

}  // extern "C"

namespace winsim {

void User::answer(int button) {
  OpenBox* top = nullptr;
  for (auto& process : P().processes) {
    for (OpenBox* box : process->openBoxes) {
      if (!box->answer) top = box;
    }
  }
  if (top == nullptr) {
    std::fprintf(stderr, "winsim: the user answers a box, but none is open\n");
    std::abort();
  }
  top->answer = button;
  SettleAll();
}

void User::willAnswer(std::vector<int> buttons) {
  for (int button : buttons) P().scriptedAnswers.push_back(button);
}

void User::pressHotkey(UINT modifiers, UINT key) {
  for (const HotkeyEntry& entry : P().hotkeys) {
    if (entry.modifiers == modifiers && entry.key == key) {
      entry.process->posted.push_back(
          MSG{entry.owner, WM_HOTKEY, static_cast<WPARAM>(entry.id),
              static_cast<LPARAM>((key << 16) | modifiers), 0, {0, 0}});
      break;
    }
  }
  SettleAll();
}

void User::holdShift(bool down) { P().shiftDown = down; }

void User::typeChar(const App& app, char ch) {
  std::vector<HWND> windows = app.windows();
  if (windows.empty()) return;
  Window* window = FindWindowObject(windows.back());
  window->owner->posted.push_back(
      MSG{window->handle, WM_CHAR, static_cast<unsigned char>(ch), 1, 0, {0, 0}});
  SettleAll();
}

}  // namespace winsim
