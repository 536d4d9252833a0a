// The message queue (user_queue.cpp): each thread's sent, posted and input messages, its quit and
// timers, and running the threads that have work until all of them wait; the one modal loop that
// boxes, dialogs and menus run; the keys the user holds, the pointer, and the hotkeys.
#pragma once

#include <functional>
#include <vector>

#include "process.h"

namespace winsim {

struct Window;  // user_windows.h

// What is modal on a thread, innermost last: a box, a dialog, a popup menu, a common dialog. The
// frame is the one place that holds how it ended and with what result.
struct ModalFrame {
  enum Kind { Box, Dialog, Menu, CommonDialog } kind = Dialog;
  HWND window = nullptr;  // the box, dialog or menu window; a menu window has the keyboard
  ProcessState* process = nullptr;  // the thread that runs the loop
  bool ended = false;
  INT_PTR result = 0;
};

struct HotkeyEntry {
  HWND owner;
  int id;
  UINT modifiers;
  UINT key;
  ProcessState* process;
};

// Takes the next message for the current process; false when there is none. Sent messages and
// tasks are delivered inside. `remove`: take it off the queue (else it stays for the next call).
bool FetchMessage(ProcessState* process, MSG* message, bool remove = true);
bool HasWork(const ProcessState* process);
// On the test thread: runs every copy that has something to do until all of them wait.
void SettleAll();
// Delivers a message in the thread of the program copy that made `window` and waits for its
// result: a copy that sends waits parked; the test's thread runs the copies until all of them
// wait. False when the copy ended, or stopped for good, before it took the message.
bool SendToThreadOf(Window* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// On the test thread: delivers a message from outside the programs (another program) in the
// window owner's thread and waits for its result; false when the window does not exist.
bool SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Posts a message to the thread's queue, as from outside it (the shell, another program).
void PostToQueue(ProcessState* process, const MSG& message);
// The user presses a key combination: the program that registered it as a hotkey gets WM_HOTKEY.
void PressHotkey(UINT modifiers, UINT key);
// Queues the user's input for the thread that owns `message.hwnd`.
void QueueInput(const MSG& message, KeyModifiers modifiers, bool addressed = false);
// Runs the thread's messages until `frame` has ended. `preTranslate` sees every message first and
// returns true when it handled it (the dialog manager's keys, a menu's input). Returns false when
// WM_QUIT ended the loop; the caller then leaves its quit for the loop below (see the rules there).
bool RunModalLoop(ModalFrame& frame, const std::function<bool(MSG&)>& preTranslate);
// The innermost modal frame of the thread, or null.
ModalFrame* InnermostModal(ProcessState* process);

// The keys the user holds down now (GetAsyncKeyState), and where the pointer is.
KeyModifiers& HeldKeys();
POINT& Cursor();

// Hotkeys registered by the programs, and combinations another program holds.
const std::vector<HotkeyEntry>& Hotkeys();
void HoldHotkey(UINT modifiers, UINT key);
// The process has ended: its hotkeys, timers, input and menu loops are gone.
void EndQueueOf(ProcessState* process);

}  // namespace winsim
