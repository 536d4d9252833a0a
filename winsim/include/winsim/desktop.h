// winsim's test-facing layer: a Windows 98 session that a test starts programs in and plays the user of.
//
// Contract
// - A Desktop is one fresh session: its own registry, clock, windows, tray and hotkeys. Only one
//   Desktop exists at a time.
// - start() runs a fresh copy of the program (its own zeroed globals, as a new process) as a fiber of
//   its own on the test's thread. Program and test never run at once: the test waits while a program
//   runs, and a program runs only until it waits for something the test provides (a message, the
//   user's answer in a box, time). Every call below returns with every program stopped at such a point.
// - "Now" is the virtual clock: it moves only through clock().advance(); waits that would never end
//   move it by their time-out.
// - Everything the programs do to the platform is kept: boxes, beeps, tray icons, registry values,
//   hotkeys, windows, and the list of calls in log().
// - The user acts as a person does (User, Tray, Dialogs): clicks, key presses and typed text go into
//   the input queue of the thread that owns the window and are handled by whatever loop runs
//   there (the program's, a dialog's, a box's, a menu's), through the dialog manager where a
//   dialog is active. Keys go to the window with the keyboard focus in the foreground window.
// - A step that cannot be done (a disabled or hidden control, a greyed menu item, no such window,
//   no box open) fails the test with what is on screen (screen()) and does nothing; so does a
//   program that waits for something that never comes, which then ends where it waits. Failures
//   go to the reporter set with OnFailure (the test executables report them to GoogleTest).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "winsim/machine.h"
#include "winsim/records.h"

namespace winsim {

// A fault as it is being set up: pc.faults().fail("SetTimer").fromCall(2).times(1).
class FaultRule {
 public:
  FaultRule& fromCall(int n);
  FaultRule& times(int count);
  FaultRule& withError(DWORD error);
  FaultRule& onlyFor(const std::string& argument);

 private:
  friend class Faults;
  Fault* fault = nullptr;
};

// The one table of faults on demand. A function named here fails on the calls it says; the
// functions that have faults are those a program can see fail: the registry's, SetTimer,
// RegisterHotKey, OpenProcess, CreateWindowExA, RegisterClassA, PostMessageA, MessageBoxA,
// DialogBoxParamA, CreateDialogParamA, LoadMenuA, TrackPopupMenuEx (and those areas added later
// name theirs in their files).
class Faults {
 public:
  // Every call of `function` fails from now on, unless the rule narrows it.
  FaultRule fail(const std::string& function);
  void add(Fault fault);
  void clear();
};

// A control of a window on screen, as the user sees it.
struct ControlInfo {
  HWND handle = nullptr;
  int id = 0;             // -1 for the unaddressed statics (0xFFFF in the template)
  std::string className;  // "Button", "Edit", "Static" ...
  std::string text;
  DWORD style = 0;
  UINT checked = 0;       // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE (buttons)
  bool enabled = false;
  bool visible = false;   // it and the window it is in are visible
  bool focused = false;
};

// An item of a menu as it shows: its state is read when asked.
struct MenuItemInfo {
  std::string text;  // with its "&" as written
  UINT id = 0;       // 0 for separators and popups
  bool separator = false;
  bool checked = false;
  bool grayed = false;  // MF_GRAYED or MF_DISABLED
  std::vector<MenuItemInfo> items;  // a popup's items
};

struct OpenMenu {
  HWND window = nullptr;  // the popup menu's window (class "#32768")
  HWND owner = nullptr;
  std::vector<MenuItemInfo> items;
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

// The notification area. A click on an icon moves the pointer onto the icon and has the shell post
// its notifications to the icon's owner: a press and a release; a double click adds the second
// press as the double-click message and its release. A press closes an open popup menu first (it
// lands outside the menu); a release does not, so a menu that a press opened stays open.
class Tray {
 public:
  std::vector<TrayIcon> icons() const;
  std::optional<TrayIcon> iconOf(const App& app) const;
  void click(const App& app);        // WM_LBUTTONDOWN, WM_LBUTTONUP
  void doubleClick(const App& app);  // ... then WM_LBUTTONDBLCLK, WM_LBUTTONUP
  void rightClick(const App& app);   // WM_RBUTTONDOWN, WM_RBUTTONUP
  // One notification with this mouse message, nothing else.
  void notify(const App& app, UINT mouseMessage);
};

// The person at the machine. Every step queues input and returns once the programs wait again.
class User {
 public:
  // Clicks the button `button` (IDOK, IDYES, IDNO ...) of the topmost open box.
  void answer(int button);
  // Answers coming boxes in order: each is clicked as soon as its box is up.
  void willAnswer(std::vector<int> buttons);
  // Clicks the control of the foreground window whose text, without its "&", is `text`: "OK",
  // "Cancel", "Use Hotkey (A-Z):" (buttons, check boxes and radio buttons tick and untick so).
  void press(const std::string& text);
  // Clicks the control `id` of `window` (a static without SS_NOTIFY passes the click on).
  void click(HWND window, int id);
  // Clicks the close box in the caption of `window`.
  void closeBox(HWND window);
  // Clicks the entry `item` of the list box `id` of `window`, scrolled into view first; fails when
  // the list has no such entry. doubleChoose clicks it twice, as a double click.
  void choose(HWND window, int id, const std::string& item);
  void doubleChoose(HWND window, int id, const std::string& item);
  // Types `text` into the window with the focus, key by key (Shift for capitals).
  void type(const std::string& text);
  // Presses a key or a chord: "enter", "escape", "tab", "shift+tab", "ctrl+enter", "space",
  // "backspace", "delete", "left", "right", "up", "down", "home", "end", "f4", "shift+end", "a",
  // "alt+y" (a mnemonic) ...
  void key(const std::string& chord);
  // Clicks into the edit `id` of `window`, selects what it holds and types `text` over it.
  void fill(HWND window, int id, const std::string& text);
  // Picks the item of the open popup menu whose text is `text` (with or without its "&"), as the
  // pointer does: every popup on the way is clicked open (its owner prepares it with
  // WM_INITMENUPOPUP), then the item is clicked, and the menu resolves each click. Fails when no
  // menu is open, or the item or a popup on the way is greyed (as the owner left it).
  void pick(const std::string& text);
  // Closes the open popup menu without a choice (a click elsewhere).
  void dismissMenu();
  void pressHotkey(UINT modifiers, UINT key);
  // Holds Shift down (or lets it go) for the clicks and keys that follow.
  void holdShift(bool down);
  // A character that reaches the copy's first window as typed input, for a program that shows no
  // window that could have the focus (its hidden main window takes it through its own loop).
  void typeChar(const App& app, char ch);
};

// Dialogs on screen: modal and modeless, the program's and a probe's.
class Dialogs {
 public:
  // Dialog templates that a probe's module carries (probes have no module of their own).
  void addProbeTemplate(WORD id, std::vector<std::uint8_t> templateBytes);
  // A probe's menu template (the bytes of a MENU resource).
  void addProbeMenu(WORD id, std::vector<std::uint8_t> menuBytes);
  std::vector<HWND> open() const;  // every dialog that exists, shown or not, oldest first
  HWND find(int templateId) const;  // the newest open dialog made from that template, or null
  HWND find(const std::string& title) const;  // the newest visible dialog with that caption
  std::vector<ControlInfo> controls(HWND dialog) const;
  std::optional<ControlInfo> control(HWND dialog, int id) const;
  // The text of control `id`; fails the test (and gives "") when there is no such control.
  std::string text(HWND dialog, int id) const;
  // The user clicks control `id` (as User::click).
  void press(HWND dialog, int id);
  // The user clicks the close box.
  void closeBox(HWND dialog);
  // The entries of the list box `id` as it shows them, and the selected one (-1: none).
  std::vector<std::string> items(HWND dialog, int id) const;
  int selection(HWND dialog, int id) const;
  // The width in pixels that the list box `id` lets the user scroll over with its horizontal
  // scroll bar (LB_SETHORIZONTALEXTENT), or none while no such bar shows (no WS_HSCROLL, or an
  // extent that the list's client area holds).
  std::optional<int> horizontalScroll(HWND dialog, int id) const;
  // The width in pixels of `text` in the font of the control `id` of `dialog`, as the platform
  // measures it (GetTextExtentPoint32A).
  int textWidth(HWND dialog, int id, const std::string& text) const;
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
  friend class Apps;
  friend class Dialogs;
  friend class Display;
  ProcessState* process = nullptr;
};

// ---- What programs draw, and their GDI objects ----

// What windows show: everything drawn into a window since its background was last erased.
class Display {
 public:
  std::vector<DrawnText> texts(HWND window) const;
  std::vector<DrawnBitmap> bitmaps(HWND window) const;
  // WM_PAINT messages the window has handled (BeginPaint calls).
  int paints(HWND window) const;
  // Another window that lay over `window` has gone: it and its children are painted anew.
  void uncover(HWND window);
  // Device contexts, bitmaps and fonts the copy made and has not deleted or released.
  int gdiObjects(const App& app) const;
  // A bitmap resource that probes' module carries (probes have no module of their own): the
  // bitmap's info header with its colours and pixels, as a resource compiler stores it.
  void addProbeBitmap(WORD id, std::vector<std::uint8_t> bitmapBytes);
};

// ---- The shell ----

class Shell {
 public:
  // The link saved at `path` (in any letter case), if one was.
  std::optional<ShellLink> link(const std::string& path) const;
  std::vector<std::string> links() const;  // paths of every link saved, as saved
  // Moves a special folder (CSIDL_DESKTOP, CSIDL_STARTMENU ...) to `path`; "" : there is none.
  // Windows 98 keeps the desktop in C:\WINDOWS\Desktop and the Start menu in C:\WINDOWS\Start Menu.
  void setFolder(int folder, const std::string& path);
  std::vector<ShellExecuteRecord> executes() const;
  int liveObjects() const;      // shell link objects not yet released to nothing
  int liveAllocations() const;  // blocks of the shell's allocator not yet freed
};

struct WindowInfo {
  std::string className;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
  bool enabled = false;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows
  int id = 0;
  HICON classIcon = nullptr;
  std::string classIconName;
  std::string classCursorName;  // the cursor of the window's class in its process, by resource name
};

// Where a failure goes; the default prints it to standard error.
void OnFailure(std::function<void(const std::string&)> reporter);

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
  // The system's ANSI code page, as a Windows of that language has it: 1252 (the default), or one
  // of the double-byte code pages 932, 936, 949 and 950, whose lead bytes begin a character of
  // two bytes (IsDBCSLeadByte, CharNextA).
  void setCodePage(unsigned codePage);

  Registry& registry() { return registry_; }
  Clock& clock() { return clock_; }
  Tray& tray() { return tray_; }
  User& user() { return user_; }
  // Other applications, the end of the session, drives, files and dialogs (winsim/machine.h).
  Apps& apps() { return machine_.apps; }
  Session& session() { return machine_.session; }
  Drives& drives() { return machine_.drives; }
  Files& files() { return machine_.files; }
  Dialogs& dialogs() { return dialogs_; }
  Faults& faults() { return faults_; }
  // What windows show and the GDI objects behind it; the shell's folders, links and starts.
  Display& display() { return display_; }
  Shell& shell() { return shell_; }

  // The topmost open box, if any, every open box (the frontmost first), and every box shown so far.
  std::optional<Box> openBox() const;
  std::vector<Box> openBoxes() const;
  // The open popup menu, if any, with the state of its items now.
  std::optional<OpenMenu> openMenu() const;
  // The items of any menu the programs hold, with their state now.
  std::vector<MenuItemInfo> menu(HMENU menu) const;
  // The foreground window: the one that takes the keys.
  HWND foreground() const;
  // What is on screen, front to back, as failure messages show it.
  std::string screen() const;
  // Failures reported so far in this session.
  int failures() const;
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
  // The timers of a copy that are set now, in the order they were set.
  std::vector<TimerInfo> timers(const App& app) const;

 private:
  Registry registry_;
  Clock clock_;
  Tray tray_;
  User user_;
  Dialogs dialogs_;
  Faults faults_;
  Display display_;
  Shell shell_;
  Machine machine_;
};

}  // namespace winsim
