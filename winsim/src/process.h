// A process and its one thread, as every platform area sees it: a copy of the program, a probe,
// or a simulated application; its message queue, its input state and its window classes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"

namespace winsim {

struct ModalFrame;  // user_queue.h
struct OpenBox;     // user_boxes.h

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapseMs;
  TIMERPROC callback;
  std::uint64_t due;  // virtual milliseconds
};

// A message sent from another thread, or a task the test runs in the program's context.
struct Incoming {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<LRESULT()> task;  // set for a task instead of a message
  LRESULT result = 0;
  bool done = false;
};

// The modifier keys as they were when a piece of input was made.
struct KeyModifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// One piece of the user's input, queued for the thread that owns its window. Keys are addressed
// to the focus when the thread takes them, unless `addressed` names their window already.
struct InputEvent {
  MSG message{};
  KeyModifiers modifiers;
  bool addressed = false;
};

// A window class: registered by a process, or one of the system's (Button, Edit, Static, the
// dialog class), which every process gets a copy of with its own class attributes.
struct ClassInfo {
  WNDCLASSA wc{};
  std::string name;
  bool system = false;
};

struct ProcessState {
  int pid = 0;
  // A simulated other application: no thread of its own; its windows answer through `answer`.
  bool simulated = false;
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> answer;
  HINSTANCE instance = nullptr;
  std::vector<char> commandLine;  // the full line, NUL-terminated, as GetCommandLineA hands it out
  void* module = nullptr;
  int (*entry)(HINSTANCE) = nullptr;
  std::function<int()> probe;  // a test's own code run as the program, in place of entry
  bool ended = false;
  bool threadDone = false;
  int exitCode = 0;

  // The thread's message queue.
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  bool quitPosted = false;
  int quitCode = 0;
  std::deque<Incoming*> incoming;
  // The message this copy sent to another and waits for (the innermost, when it sent one while
  // taking a message inside such a wait); meanwhile it takes the messages sent to it.
  Incoming* awaitedSend = nullptr;
  std::vector<Timer> timers;

  // The thread's input state.
  HWND focus = nullptr;
  HWND active = nullptr;
  // The window the system made the foreground one when another program's went: activated in this
  // thread when it next takes a message, as the activation of a window is its own thread's.
  HWND activateWhenRunning = nullptr;
  // Another program's window took the foreground from this one's: deactivated in this thread
  // when it next takes a message.
  bool deactivateWhenRunning = false;
  KeyModifiers keys;  // as of the input message taken last (GetKeyState)
  std::vector<ModalFrame*> modal;

  std::map<std::string, std::unique_ptr<ClassInfo>> classes;  // by upper-case name
  std::vector<OpenBox*> openBoxes;
  int comCount = 0;
  std::map<std::string, int> libraries;  // loaded at run time: upper-case file name -> load count
  DWORD lastError = 0;
};

}  // namespace winsim
