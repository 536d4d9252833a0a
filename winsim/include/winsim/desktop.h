// winsim's test-facing layer: a Windows 98 session that a test starts programs in and plays the user of.
//
// Contract
// - A Desktop is one fresh session: its own registry, clock, windows, tray and hotkeys. Only one
//   Desktop exists at a time.
// - start() runs a fresh copy of the program (its own zeroed globals, as a new process) on a thread of
//   its own. Program and test never run at once: the test thread waits while a program runs, and a
//   program runs only until it waits for something the test provides (a message, the user's answer
//   in a box, time). Every call below returns with every program stopped at such a point.
// - "Now" is the virtual clock: it moves only through clock().advance(); waits that would never end
//   move it by their time-out.
// - Everything the programs do to the platform is kept: boxes, beeps, tray icons, registry values,
//   hotkeys, windows, and the list of calls in log().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "winsim/machine.h"

namespace winsim {

enum class WindowsVersion { Windows95, Windows98, WindowsNT4 };

struct Box {
  std::string text;
  std::optional<std::string> caption;  // nullopt: no caption given (the system shows "Error")
  UINT style = 0;
  HWND owner = nullptr;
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

class App;
struct ProcessState;

// The registry as a test sets it up and reads it back.
class Registry {
 public:
  // Stores a value (creating the key and its parents); `data` is stored with exactly its length.
  void set(HKEY root, const std::string& key, const std::string& name, DWORD type,
           std::vector<std::uint8_t> data);
  // A REG_SZ value of the text and its NUL.
  void setString(HKEY root, const std::string& key, const std::string& name,
                 const std::string& text);
  std::optional<RegistryValue> get(HKEY root, const std::string& key,
                                   const std::string& name) const;
  bool keyExists(HKEY root, const std::string& key) const;
  std::vector<std::string> valueNames(HKEY root, const std::string& key) const;
  void createKey(HKEY root, const std::string& key);

  // Faults on demand: the next `count` writes of value `name` (or of any value when empty) fail.
  void failSetValue(const std::string& name, int count = 1000000);
  void failCreateKey(int count = 1000000);
  void failOpenKey(int count = 1000000);

  int openHandles() const;  // keys opened and not yet closed, by every program
  int callCount() const;    // every registry call made by programs
};

class Clock {
 public:
  // Moves virtual time forward, firing every timer that falls due, in order.
  void advance(std::chrono::milliseconds by);
  // Sets the local time of day (the date stays); time already elapsed keeps counting from it.
  void setLocalTime(int hour, int minute, int second, int millisecond = 0);
  DWORD ticks() const;
  // Virtual milliseconds since the session started (the time events are recorded in).
  std::uint64_t now() const;
};

class Tray {
 public:
  std::vector<TrayIcon> icons() const;
  std::optional<TrayIcon> iconOf(const App& app) const;
  // The shell's notifications to the icon's owner: WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN.
  void click(const App& app, UINT mouseMessage = WM_LBUTTONDOWN);
};

class User {
 public:
  // Answers the topmost open box (IDOK, IDYES, IDNO ...). Fails the test when no box is open.
  void answer(int button);
  // Answers coming boxes in order as soon as they open.
  void willAnswer(std::vector<int> buttons);
  void pressHotkey(UINT modifiers, UINT key);
  void holdShift(bool down);
  // A character typed while a window of `app` has the keyboard.
  void typeChar(const App& app, char ch);
};

class App {
 public:
  bool ended() const;
  int exitCode() const;
  HINSTANCE instance() const;
  // Windows of this copy that still exist.
  std::vector<HWND> windows() const;
  // The program's global of that name in this copy (test code reads the record through it).
  void* global(const char* name) const;
  // Runs `procedure` (a program function taking no arguments, by its linker name) in this copy, as
  // if called from its message loop; returns its integer result.
  long call(const char* linkerName);

  static App Of(ProcessState* process) {
    App app;
    app.process = process;
    return app;
  }

 private:
  friend class Desktop;
  friend class Tray;
  friend class User;
  ProcessState* process = nullptr;
};

struct WindowInfo {
  std::string className;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
  HICON classIcon = nullptr;
  std::string classIconName;
};

class Desktop {
 public:
  explicit Desktop(WindowsVersion version = WindowsVersion::Windows98);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Starts a copy of the program with the text after its name on the command line.
  App start(const std::string& commandLine);
  // Starts a copy with the whole command line, program name included, as GetCommandLineA gives it.
  App startWithFullLine(const std::string& fullCommandLine);
  // Runs `body` as a program of its own (a new process with a thread, no module), for tests of the
  // platform itself: it may call any platform function, wait in a message loop, show boxes.
  App startProbe(std::function<int()> body, const std::string& fullCommandLine = "PROBE.EXE");
  // Lets every program run until it waits (already true after every call of this layer).
  void settle();

  Registry& registry() { return registry_; }
  Clock& clock() { return clock_; }
  Tray& tray() { return tray_; }
  User& user() { return user_; }
  // Other applications, the end of the session, drives, files and dialogs (winsim/machine.h).
  Apps& apps() { return machine_.apps; }
  Session& session() { return machine_.session; }
  Drives& drives() { return machine_.drives; }
  Files& files() { return machine_.files; }
  Dialogs& dialogs() { return machine_.dialogs; }

  // The topmost open box, if any, and every box shown so far.
  std::optional<Box> openBox() const;
  std::vector<Box> boxes() const;
  std::vector<UINT> beeps() const;
  std::vector<CallRecord> log() const;
  // Program calls and the test's own deliveries, as "Function" entries, in order.
  std::vector<std::string> calls() const;

  HWND findWindow(const std::string& className, const std::string& title) const;
  std::optional<WindowInfo> window(HWND window) const;
  // A message sent by another program to `window`; returns the window procedure's result.
  LRESULT send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void post(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  struct Hotkey {
    HWND owner;
    int id;
    UINT modifiers;
    UINT key;
  };
  std::vector<Hotkey> hotkeys() const;
  // Another program holds this combination: registering it fails.
  void holdHotkey(UINT modifiers, UINT key);

  int comInitialisations(const App& app) const;  // CoInitialize minus CoUninitialize
  // SetTimer fails for the next `count` calls.
  void failSetTimer(int count = 1);

 private:
  Registry registry_;
  Clock clock_;
  Tray tray_;
  User user_;
  Machine machine_;
};

}  // namespace winsim
