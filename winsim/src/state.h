// winsim's internal state: the one session that the platform functions and the test layer share.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform.h"
#include "winsim/desktop.h"
#include "winsim/resources/resources.h"

namespace winsim {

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

struct OpenBox {
  Box box;
  std::optional<int> answer;
};

struct ClassInfo {
  WNDCLASSA wc;
  std::string name;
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
  std::thread thread;
  bool ended = false;
  bool threadDone = false;
  int exitCode = 0;

  std::deque<MSG> posted;
  bool quitPosted = false;
  int quitCode = 0;
  std::deque<Incoming*> incoming;
  Incoming* awaitedSend = nullptr;  // a message this copy sent to another and waits for
  std::vector<Timer> timers;
  std::map<std::string, ClassInfo> classes;  // by upper-case name
  std::vector<OpenBox*> openBoxes;
  int comCount = 0;
};

struct Window {
  HWND handle = nullptr;
  ProcessState* owner = nullptr;
  std::string className;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  WNDPROC proc = nullptr;
  HICON classIcon = nullptr;
  bool destroyed = false;
};

struct MenuEntry {
  std::string text;
  UINT id = 0;
  UINT state = 0;  // MF_CHECKED, MF_GRAYED ...
  bool separator = false;
  HMENU submenu = nullptr;
};

struct MenuObject {
  std::vector<MenuEntry> items;
  bool destroyed = false;
};

struct AccelTableObject {
  std::vector<res::Accelerator> entries;
};

struct RegKey {
  std::map<std::string, std::unique_ptr<RegKey>> subkeys;  // by upper-case name
  std::map<std::string, RegistryValue> values;             // by upper-case name
  std::map<std::string, std::string> displayNames;
};

struct Fault {
  std::string name;  // empty: any
  int remaining = 0;
};

struct HotkeyEntry {
  HWND owner;
  int id;
  UINT modifiers;
  UINT key;
  ProcessState* process;
};

struct Platform {
  // The baton: `running` is the process allowed to run; null means the test thread.
  std::mutex mutex;
  std::condition_variable turn;
  ProcessState* running = nullptr;
  bool terminating = false;

  WindowsVersion version = WindowsVersion::Windows98;
  std::uint64_t nowMs = 0;           // virtual time since the session started
  std::int64_t localOffsetMs = 0;    // local time of day at nowMs == 0, in ms since midnight
  int nextPid = 0x1000;
  std::uintptr_t nextHandle = 0x10000;
  UINT_PTR nextTimerId = 0x7F00;

  std::vector<std::unique_ptr<ProcessState>> processes;
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::map<HMENU, std::unique_ptr<MenuObject>> menus;
  std::map<HACCEL, std::unique_ptr<AccelTableObject>> accelerators;
  std::map<HICON, std::string> icons;  // handle -> resource name
  std::map<std::pair<int, std::string>, HICON> iconByName;
  std::optional<res::ResFile> resources;

  std::vector<TrayIcon> tray;
  std::vector<HotkeyEntry> hotkeys;
  std::vector<std::pair<UINT, UINT>> heldHotkeys;

  std::map<std::uintptr_t, RegKey> registryRoots;
  std::map<HKEY, std::vector<std::string>> openKeys;  // handle -> root number as text, then names
  int registryCalls = 0;
  Fault setValueFault, createKeyFault, openKeyFault;
  int setTimerFaults = 0;

  // Platform events at a virtual time (a simulated application ending on its own ...).
  std::multimap<std::uint64_t, std::function<void()>> scheduled;

  std::vector<Box> boxes;
  std::deque<int> scriptedAnswers;
  std::vector<UINT> beeps;
  std::vector<CallRecord> log;
  bool shiftDown = false;
};

Platform& P();

// The process whose code is running on this thread, or null on the test thread.
ProcessState* CurrentProcess();

void Log(const std::string& function, std::vector<std::string> args = {});
std::string Hex(std::uintptr_t value);
std::string Upper(const std::string& text);
// The non-empty pieces of `text` between any of the separator characters.
std::vector<std::string> SplitAt(const std::string& text, std::string_view separators);
void* NewHandle();

// Called on a program thread when it has nothing to do: hands the baton to the test thread and
// returns when it is this thread's turn again.
void Park();

// On the test thread: runs every copy that has something to do until all of them wait.
void SettleAll();
// On the test thread: delivers a message from outside the programs (another program, the user) in
// the window owner's thread and waits for its result; false when the window does not exist.
bool SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Runs the scheduled platform events that are due at the current virtual time.
void RunScheduledEvents();

// Takes the next message for the current process; false when there is none. Sent messages and
// tasks are delivered inside. `allowQuit`: whether a pending quit may be taken.
bool FetchMessage(ProcessState* process, MSG* message, bool allowQuit);
bool HasWork(const ProcessState* process);
Window* FindWindowObject(HWND handle);
LRESULT CallWindow(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
void EndProcessResources(ProcessState* process);
std::string IconName(HICON icon);
const MenuObject* MenuContents(HMENU handle);

}  // namespace winsim
