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

// What is modal on a thread, innermost last: a box, a dialog, a popup menu, a common dialog.
struct ModalFrame {
  enum Kind { Box, Dialog, Menu, CommonDialog } kind = Dialog;
  HWND window = nullptr;
  bool ended = false;
  INT_PTR result = 0;
};

// What the dialog manager keeps for a dialog window.
struct DialogInfo {
  HWND handle = nullptr;
  int templateId = -1;  // -1: a named template
  DLGPROC proc = nullptr;
  HWND savedFocus = nullptr;  // the control that had the focus when the dialog was deactivated
  int defaultId = 0;          // set by DM_SETDEFID; 0: the template's default push button
  ModalFrame* frame = nullptr;  // modal dialogs: the loop that runs them
  HWND disabledOwner = nullptr;  // the owner that the modal dialog disabled
  bool ended = false;
  INT_PTR result = 0;
  std::string fontName;  // DS_SETFONT: the template's font, for the GDI area
  int fontPoints = 0;
};

struct OpenBox {
  Box box;
  HWND window = nullptr;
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

  // The thread's message queue.
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  bool quitPosted = false;
  int quitCode = 0;
  std::deque<Incoming*> incoming;
  Incoming* awaitedSend = nullptr;  // a message this copy sent to another and waits for
  std::vector<Timer> timers;

  // The thread's input state.
  HWND focus = nullptr;
  HWND active = nullptr;
  KeyModifiers keys;  // as of the input message taken last (GetKeyState)
  std::vector<ModalFrame*> modal;

  std::map<std::string, std::unique_ptr<ClassInfo>> classes;  // by upper-case name
  std::vector<OpenBox*> openBoxes;
  int comCount = 0;
  std::map<std::string, int> libraries;  // loaded at run time: upper-case file name -> load count
  DWORD lastError = 0;
};

struct MenuEntry {
  std::string text;
  UINT id = 0;
  UINT state = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED
  bool separator = false;
  HMENU submenu = nullptr;
};

struct MenuObject {
  std::vector<MenuEntry> items;
  bool destroyed = false;
};

// A popup menu on screen: the window of class "#32768" that TrackPopupMenuEx shows.
struct OpenMenuState {
  HMENU menu = nullptr;
  HWND window = nullptr;
  HWND owner = nullptr;
  ProcessState* process = nullptr;
  ModalFrame* frame = nullptr;
  std::vector<HMENU> levels;         // the menu, then the popups the keyboard opened in it
  std::vector<int> highlighted;      // per level: the item the arrows are on, or -1
  std::optional<UINT> pendingPick;   // the command the user's click chose
  std::optional<UINT> chosen;
};

struct AccelTableObject {
  std::vector<res::Accelerator> entries;
};

struct RegKey {
  std::map<std::string, std::unique_ptr<RegKey>> subkeys;  // by upper-case name
  std::map<std::string, RegistryValue> values;             // by upper-case name
  std::map<std::string, std::string> displayNames;
};

struct ActiveFault {
  Fault fault;
  int skipped = 0;  // matching calls passed so far
  int failed = 0;   // matching calls failed so far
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
  std::vector<HWND> zOrder;  // top-level windows, the frontmost first
  HWND foreground = nullptr;
  std::map<HMENU, std::unique_ptr<MenuObject>> menus;
  std::vector<std::unique_ptr<OpenMenuState>> openMenus;
  std::map<HWND, DialogInfo> dialogs;
  std::map<HACCEL, std::unique_ptr<AccelTableObject>> accelerators;
  std::map<HICON, std::string> icons;  // handle -> resource name
  std::map<std::pair<int, std::string>, HICON> iconByName;
  std::optional<res::ResFile> resources;
  std::map<std::pair<WORD, WORD>, std::vector<std::uint8_t>> probeResources;  // (type, id)

  std::vector<TrayIcon> tray;
  std::vector<HotkeyEntry> hotkeys;
  std::vector<std::pair<UINT, UINT>> heldHotkeys;

  std::map<std::uintptr_t, RegKey> registryRoots;
  std::map<HKEY, std::vector<std::string>> openKeys;  // handle -> root number as text, then names
  int registryCalls = 0;
  std::deque<ActiveFault> faults;  // references stay valid: entries are only appended

  // Platform events at a virtual time (a simulated application ending on its own ...).
  std::multimap<std::uint64_t, std::function<void()>> scheduled;

  std::vector<Box> boxes;
  std::deque<int> scriptedAnswers;
  std::vector<UINT> beeps;
  std::vector<CallRecord> log;
  KeyModifiers held;  // the keys the user holds down now (GetAsyncKeyState)
  POINT cursor{320, 240};
  int failures = 0;
};

Platform& P();

// The process whose code is running on this thread, or null on the test thread.
ProcessState* CurrentProcess();

void Log(const std::string& function, std::vector<std::string> args = {});
// While one lives, the platform calls that winsim makes itself on this thread are not logged.
struct QuietCalls {
  QuietCalls();
  ~QuietCalls();
  QuietCalls(const QuietCalls&) = delete;
  QuietCalls& operator=(const QuietCalls&) = delete;
};
// While one lives, calls are the program's again (around a call into the program's code).
struct ProgramCall {
  ProgramCall();
  ~ProgramCall();
  ProgramCall(const ProgramCall&) = delete;
  ProgramCall& operator=(const ProgramCall&) = delete;
  int saved;
};
std::string Hex(std::uintptr_t value);
std::string Upper(const std::string& text);
// The non-empty pieces of `text` between any of the separator characters.
std::vector<std::string> SplitAt(const std::string& text, std::string_view separators);
void* NewHandle();

// A step the test asked for cannot be done, or a program waits for something that never comes:
// the test fails with `why` and a description of the screen. On the test thread the step then
// returns doing nothing; on a program's thread that program copy ends where it is.
void Fail(const std::string& why);
// What the user sees: the visible windows front to back with their controls, the open menu.
std::string DescribeScreen();

// Faults on demand (faults.cpp): whether this call of `function` fails; when it does, `error` is
// the error it reports (the fault's, or `usual` when the fault names none), and the last error of
// the calling thread is set to it. `argument` is matched against a fault's argument filter.
bool TakeFault(const char* function, const std::string& argument, DWORD usual, DWORD* error);
inline bool TakeFault(const char* function, DWORD usual, DWORD* error) {
  return TakeFault(function, "", usual, error);
}
void SetError(DWORD error);

// Called on a program thread when it has nothing to do: hands the baton to the test thread and
// returns when it is this thread's turn again.
void Park();

// On the test thread: runs every copy that has something to do until all of them wait.
void SettleAll();
// On the test thread: delivers a message from outside the programs (another program) in the
// window owner's thread and waits for its result; false when the window does not exist.
bool SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Runs the scheduled platform events that are due at the current virtual time.
void RunScheduledEvents();

// ---- The message queue (user_queue.cpp) ----
// Takes the next message for the current process; false when there is none. Sent messages and
// tasks are delivered inside. `remove`: take it off the queue (else it stays for the next call).
bool FetchMessage(ProcessState* process, MSG* message, bool remove = true);
bool HasWork(const ProcessState* process);
// Queues the user's input for the thread that owns `message.hwnd`.
void QueueInput(const MSG& message, KeyModifiers modifiers, bool addressed = false);
// Runs the thread's messages until `frame` has ended. `preTranslate` sees every message first and
// returns true when it handled it (the dialog manager's keys, a menu's input). Returns false when
// WM_QUIT ended the loop; the caller then leaves its quit for the loop below (see the rules there).
bool RunModalLoop(ModalFrame& frame, const std::function<bool(MSG&)>& preTranslate);
// The innermost modal frame of the thread, or null.
ModalFrame* InnermostModal(ProcessState* process);

// ---- Windows (user_windows.cpp) ----
Window* FindWindowObject(HWND handle);
LRESULT CallWindow(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends in the caller's thread or, for another thread's window, through its queue.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void EndProcessResources(ProcessState* process);
// The top-level window a window is in (itself when it is top-level).
HWND TopLevelOf(HWND window);
bool IsChildOrSelf(HWND ancestor, HWND window);
// Whether the user can reach the window: it and every window it is in are visible and enabled.
bool IsReachable(HWND window);
// Makes a top-level window the active (and foreground) window of its thread.
void Activate(HWND window);
// The class `name` for `process`: its own, or its copy of a system class; null when none.
ClassInfo* FindClass(ProcessState* process, const std::string& name);
std::string IconName(HICON icon);

// ---- Controls (user_controls.cpp) ----
// Registers the system's control classes with a new process.
void RegisterSystemClasses(ProcessState* process);
// The text of a control without its mnemonic marks ("&OK" is "OK").
std::string WithoutMnemonics(const std::string& text);

// The members of a control's group: from the last sibling with WS_GROUP at or before it to the
// sibling before the next one with WS_GROUP.
std::vector<HWND> GroupOf(HWND control);

// ---- Dialogs (user_dialogs.cpp) ----
// The dialog class's window procedure: the dialog procedure first, the manager's defaults after.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool IsDialog(HWND window);
// Resource data of a module: a program copy's compiled resources, or a probe's test-given ones.
std::optional<std::vector<std::uint8_t>> FindModuleResource(HINSTANCE instance, res::ResType type,
                                                            LPCSTR name);
res::ResName ResourceName(LPCSTR name);
std::string DescribeResourceName(LPCSTR name);

// ---- Message boxes (user_boxes.cpp) ----
// The open box whose window is `window`, or null.
const OpenBox* BoxOf(HWND window);
// The frontmost open box on screen, or null.
const OpenBox* FrontBox();

// ---- Menus (user_menus.cpp) ----
const MenuObject* MenuContents(HMENU handle);
OpenMenuState* TopOpenMenu();
// Closes a popup menu without a choice (the user clicked elsewhere).
void DismissMenu(OpenMenuState& menu);

}  // namespace winsim
