// Fuzz target: a start-up (stored values, hotkeys other programs hold, the time of day, a command
// line) and then a sequence of steps on winsim, each a thing the user, the clock or another program
// can do. After every step it checks what must always hold and traps, with a message, when it does
// not. A step that does not fit what is on screen (a box answer with no box up) does nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "res/resource.h"
#include "winsim/desktop.h"
#include "winsim/file_dialog.h"
#include "winsim/program.h"
#include "player.h"
#include "sequence_reach.h"
#include "tests/host/settings_key.h"

namespace {

using winsim::App;
using winsim::Desktop;

using haltix_test::SettingsKey;
constexpr const char* ConfirmText = "Are you sure you want to exit ?";
constexpr const char* WarningTooLongText = "Warning time is bigger than timeout";
// The boxes that say a timed exit will not happen: none of them may be up while it is armed.
const char* const RefusedTimedExit[] = {"Warning time is bigger than timeout", "Invalid time",
                                        "Timer not started (Invalid time ?)"};

// The stored values the program reads, with the data length it writes each with.
struct StoredName {
  const char* name;
  std::size_t length;
};
const StoredName StoredNames[] = {
    {"ForceFlag", 7},  {"ClickFlag", 7},     {"ConfirmFlag", 7},    {"EjectFlag", 7},
    {"ExitType", 7},   {"TimerFlag", 7},     {"TimerValue", 7},     {"AtFlag", 7},
    {"AtValue", 7},    {"WarnFlag", 7},      {"WarnValue", 7},      {"BlockFlag", 7},
    {"HotkeyFlag", 7}, {"HotKey", 7},        {"RunBeforeExit", 7},  {"ProgramsToRun", 1024},
    {"WarningText", 100}};

// Paths the file dialog is given besides arbitrary text: programs with and without blanks, a
// document, a shortcut, a folder, and long paths around the edit's and the slot's limits.
const char* const BrowsePaths[] = {
    "C:\\TOOLS\\TOOL.EXE",
    "C:\\Program Files\\Tool\\tool.exe",
    "C:\\DOCS\\README.TXT",
    "C:\\DOCS\\Tool.lnk",
    "C:\\TOOLS",
    replay::LongBrowsePath,
    replay::LongBlankBrowsePath,
};

// Letters of the accelerators and a few others, in both cases.
constexpr const char* AcceleratorLetters = "UBRDLCSPFMNHIEAXTOubrdlcspfmnhieaxtoQqZz";

// SEQUENCE_TRACE=1: the trace of each step on standard output. SEQUENCE_SCRIPT=FILE: the script
// of the session written to FILE (tests/replay/FORMAT.md), each step as it was carried out.
bool g_trace = false;

[[noreturn]] void Broken(const std::string& what, Desktop& pc) {
  std::fflush(stdout);  // the trace up to the step that broke it
  std::fprintf(stderr, "INVARIANT BROKEN: %s\nOn screen:\n%s\n", what.c_str(), pc.screen().c_str());
  if (g_trace) {
    std::vector<winsim::CallRecord> log = pc.log();
    for (std::size_t at = log.size() > 60 ? log.size() - 60 : 0; at < log.size(); ++at) {
      std::string args;
      for (const std::string& arg : log[at].args) args += " " + arg;
      std::fprintf(stderr, "  %s%s\n", log[at].function.c_str(), args.c_str());
    }
  }
  std::fflush(stderr);
  __builtin_trap();
}

std::string Upper(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

std::string DifferentSetting(const Settings& a, const Settings& b);
std::string SettingNotAsStored(const Settings& record, winsim::Registry& registry);

// The options the program's "/?" list names, read from it once at the start.
std::vector<std::string> g_options;


// A command line of the input, up to its first NUL: each DEL (0x7F) and the byte after it stand for
// one of the program's options, so that every option it knows is a step away, also one added later.
std::string CommandLine(FuzzedDataProvider& in) {
  std::string raw = in.ConsumeRandomLengthString(48);
  raw = raw.substr(0, raw.find('\0'));
  std::string line;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] == '\x7f' && at + 1 < raw.size() && !g_options.empty()) {
      line += g_options[static_cast<unsigned char>(raw[++at]) % g_options.size()];
    } else {
      line += raw[at];
    }
  }
  return line;
}

// What winsim reports as wrong during the session (a program that never waits again, a message
// never taken, a step the user cannot do): every one of them breaks the run.
std::vector<std::string> g_failures;

// One copy of the program and what the checks know of it.
struct Copy {
  App app;
  std::set<UINT> allowedKeys;  // hotkey letters the copy may register
};

// The kinds of step, in the order the input's numbers choose them (the seeds' order).
enum Kind {
  TrayPressStep, TrayDoubleClickStep, TrayRightPressStep, TrayShiftPressStep, MenuPickStep,
  MenuDismissStep, AcceleratorStep, HotkeyStep, BoxAnswerStep, DialogClickStep, DialogTypeStep,
  DialogKeyStep, DialogCloseStep, FileDialogStep, ClockStep, PostCommandStep, QueryEndStep,
  SecondCopyStep, CloseEverythingStep, ProgramStep, ListStep, EndSessionStep, RestartStep, KindCount
};

// Titles of the other programs' windows: plain ones, one that "/p:studio" finds, one longer than
// the tip and the list show, one that the program's own title contains; or a text of the input.
const char* const ProgramTitles[] = {
    "Render - Studio",
    "Untitled - Notes",
    "Backup of drive C: - 37% done, about 12 minutes left - Archive Keeper Deluxe Edition 4.1",
    "Haltix95 Helper",
    "Studio",
};

class Session {
 public:
  // At most five copies run: the first, two second copies and two restarts, so that pointers to
  // them stay valid.
  explicit Session(FuzzedDataProvider& input) : in(input) { copies.reserve(MaxCopies); }
  ~Session() {
    if (script != nullptr) std::fclose(script);
  }

  void Run();

 private:
  FuzzedDataProvider& in;
  Desktop pc;
  replay::Tracer tracer{pc};
  std::FILE* script = nullptr;
  static constexpr std::size_t MaxCopies = 5;
  std::vector<Copy> copies;
  std::size_t primary = 0;  // the copy the user works with: the first, or the one a restart started
  int secondCopies = 0;
  int restarts = 0;
  std::vector<winsim::SimApp> others;  // the other programs started, ended ones included
  bool sessionEnded = false;           // WM_ENDSESSION with TRUE has reached the copy
  // What the program's key holds: nothing (the defaults), what a save of the program wrote (all
  // of its values, from the record then), or what the input stored or a part of it.
  enum class Stored { Defaults, Saved, Other } stored = Stored::Other;
  int restartedAtExits = -1;  // the exits performed when the restart's new copy started
  std::map<std::string, winsim::RegistryValue> storedAtStart;  // by upper-case name
  // Exits still owed: each click, hotkey, Shift+click choice or start-up that may perform one gives
  // one, unless it comes while an exit's question or pre-steps are up; each exit performed takes
  // one. What is owed lapses once nothing of it is left pending (no exit timer, no box of it up).
  int exitsOwed = 0;
  bool secondCopyResident = false;
  bool hotkeyOkPressed = false;  // this step pressed OK or Enter in the Set Hotkey dialog
  bool hotkeyOkTyped = false;    // ... as the Enter among typed text
  bool timedExitDialogStep = false;  // this step acted on Timed Exit Options, whose OK may arm
  std::set<UINT> heldKeys;       // Ctrl+Alt letters another program holds
  // What the step chose: a menu item picked (0: none), a "No" to the exit's question.
  UINT pickedCommand = 0;
  bool answeredNo = false;
  // An armed exit came due while another exit's question was up: when the question has gone, the
  // armed exit must have been performed, be armed again or be asked about in a box.
  bool dueDuringQuestion = false;
  std::set<HWND> refusalsSeen;   // boxes refusing a timed exit, once checked
  std::set<HWND> exitBoxes;      // boxes that an exit's steps opened
  int registryCallsChecked = -1;

  // ---- The script and the trace ----
  void Write(const std::string& line);
  void SetUpLine(const std::string& line);
  void Comment(const std::string& text);
  std::vector<const App*> CopyApps() const;

  // ---- Set-up ----
  void SetUpMachine();
  void SetUpExtras();
  void StoreValues();
  void StartFirstCopy();
  void AllowStartupLetter(Copy& copy);

  // ---- What is on screen ----
  const Copy* First() { return copies.empty() ? nullptr : &copies[primary]; }
  static bool Running(const App& app) { return !app.ended(); }
  static bool Running(const Copy& copy) { return !copy.app.ended(); }
  HWND MainWindowOf(const App& app);
  bool Owns(const App& app, HWND window);
  std::vector<winsim::TimerInfo> TimersOf(const App& app, const char* callbackName);
  void* CallbackOf(const App& app, const char* linkerName);
  // A copy's functions stay where its module was loaded: each is looked up once per copy (the
  // copies stay in place, so their App is the key).
  std::map<std::pair<const App*, std::string>, void*> callbacks;
  const Settings* RecordOf(const App& app) {
    return app.ended() ? nullptr : static_cast<const Settings*>(CallbackOf(app, "SettingsRecord"));
  }
  // Armed: the exit timer is set, or the watch's timer is the armed one.
  bool Armed(const App& app);
  bool HotkeyRegistered(const App& app);
  int ConfirmBoxes(const App& app);
  std::set<HWND> BoxesOf(const App& app);
  bool ExitPending();
  bool ExitStepsUp();
  HWND FrontDialog();
  int ExitsPerformed();

  // ---- Steps ----
  bool Step();
  void TrayNotify(std::initializer_list<UINT> messages);
  bool SavedATimedExitWithAWarning();
  void TrayPress(bool shift);
  void TrayDoubleClick();
  void TrayRightPress();
  void MenuPick();
  void MenuDismiss();
  void AcceleratorLetter();
  void Hotkey();
  void BoxAnswer();
  void BoxAnswerOf(int choice);
  void DialogClick();
  void DialogType();
  void DialogKey();
  void DialogClose();
  void NoteTypedLetters(const std::string& text);
  void FileDialog();
  void ClockAdvance();
  void PostCommand();
  void QueryEndSession();
  void SecondCopy();
  void StartProgram(const std::string& title);
  void OtherProgram();
  void ListChoice();
  void EndSession();
  void EndSessionOf(bool ending, bool othersFirst, int secondsAfter);
  void Restart();
  void CloseEverything();

  // ---- The checks ----
  void NoteHotkeyDialog(bool& open, std::string& letter, bool& ticked);
  void AfterHotkeyDialog(bool wasOpen, const std::string& letter, bool ticked);
  void CheckAll(const char* step, bool mayExit, int exitsBefore);
  void CheckCopy(const Copy& copy);
  void CheckRecord(const App& app);
  void CheckRegistry();
  void CheckMenu(const Copy& copy);
  void CheckCountdown(const App& app);
  void CheckHotkeyBack(const App& app);
  struct Before;
  void CheckOutcome(const Before& before, Kind kind, int exits);
  Before Note();
  std::string typedText;  // what this step typed
};

// What the checks of a step's outcome need from before it.
struct Session::Before {
  bool running = false;
  bool armed = false;
  bool confirmUp = false;
  bool exitStepsUp = false;
  bool countdownInFront = false;
  bool noTimedExitTicked = false;  // "No timed exit" in an open Timed Exit Options
  bool menuShort = false;
  std::size_t boxesShown = 0;
  Settings record{};
};

// ---- The script and the trace ----

// A step as it was carried out: its line in the script, and the trace after it.
void Session::Write(const std::string& line) {
  if (script != nullptr) std::fprintf(script, "%s\n", line.c_str());
  if (!g_trace) return;
  std::string block = tracer.After(line, CopyApps(), First() != nullptr ? &First()->app : nullptr);
  for (std::size_t at = 0; at < copies.size(); ++at) {
    const Copy& copy = copies[at];
    block += "  # copy " + std::to_string(at) + (Running(copy) ? " running" : " ended") +
             (Running(copy) && Armed(copy.app) ? ", armed" : "") + "\n";
  }
  std::fputs(block.c_str(), stdout);
}

void Session::SetUpLine(const std::string& line) {
  if (script != nullptr) std::fprintf(script, "%s\n", line.c_str());
}

// A step chosen that did nothing and that the script cannot name.
void Session::Comment(const std::string& text) {
  if (script != nullptr) std::fprintf(script, "# %s\n", text.c_str());
}

std::vector<const App*> Session::CopyApps() const {
  std::vector<const App*> apps;
  for (const Copy& copy : copies) apps.push_back(&copy.app);
  return apps;
}

// ---- Set-up ----

void Session::SetUpMachine() {
  replay::AddMachineFiles(pc);
  // Another program holds up to two Ctrl+Alt combinations.
  for (int held = in.ConsumeIntegralInRange(0, 2); held > 0; --held) {
    UINT key = in.ConsumeIntegralInRange<UINT>('A', 'Z');
    pc.holdHotkey(MOD_ALT | MOD_CONTROL, key);
    heldKeys.insert(key);
    SetUpLine(std::string("hold ") + static_cast<char>(key));
  }
  int second = in.ConsumeIntegralInRange(0, 86399);
  pc.clock().setLocalTime(second / 3600, second / 60 % 60, second % 60);
  char time[32];
  std::snprintf(time, sizeof time, "time %02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  SetUpLine(time);
  SetUpExtras();
}

// What a user's machine may have besides, one bit of the input each: the shell's keys the
// program's registry options write to, drives to eject, a file at the long Browse path, a program
// that answers too slowly when forced closed, and the faults a machine can make on the program's
// calls (COMDLG32 missing or without its dialog, the shell's link object failing, the registry
// refusing the program's key, a timer refused once, no short form of a path). Each is the script's
// `machine` word of the same meaning.
void Session::SetUpExtras() {
  auto extras = in.ConsumeIntegral<std::uint16_t>();
  auto has = [extras](int bit) { return (extras >> bit & 1) != 0; };
  auto set = [this](const std::string& word, const std::string& argument = "") {
    replay::SetUpMachine(pc, word, argument, others);
    SetUpLine("machine " + word + (argument.empty() ? "" : " " + argument));
  };
  const char* media = has(3) ? "" : "empty";
  if (has(0)) set("run-key");
  if (has(1)) set("policies-key");
  if (has(2)) set("cdrom", media);
  if (has(4)) set("removable", media);
  if (has(5)) set("long-browse-files");
  if (has(6)) set("slow-close");
  if (has(7)) set("no-comdlg");
  if (has(8)) set("no-comdlg-export");
  if (has(9)) set("no-link-object");
  if (has(10)) set("no-persist-file");
  if (has(11)) set("link-save-fails");
  if (has(12)) set("no-start-menu");
  if (has(13)) set("registry-refuses");
  if (has(14)) set("timer-refused", std::to_string(in.ConsumeIntegralInRange(1, 8)));
  if (has(15)) set("no-short-path");
}

void Session::StoreValues() {
  for (int count = in.ConsumeIntegralInRange(0, 8); count > 0; --count) {
    const StoredName& name = StoredNames[in.ConsumeIntegralInRange<std::size_t>(
        0, std::size(StoredNames) - 1)];
    std::string text = in.ConsumeRandomLengthString(40);
    bool asText = in.ConsumeBool() || in.ConsumeBool();  // mostly a text with its NUL
    std::vector<std::uint8_t> data(text.begin(), text.end());
    DWORD type = REG_SZ;
    if (asText) {
      data.push_back(0);
    } else {
      type = in.ConsumeIntegralInRange<DWORD>(0, 7);
    }
    if (asText) {
      SetUpLine(replay::WithText(std::string("store ") + name.name + " sz", text));
    } else {
      SetUpLine(replay::WithText(std::string("store ") + name.name + " type " + std::to_string(type),
                                 replay::Hex(data)));
    }
    pc.registry().set(HKEY_LOCAL_MACHINE, SettingsKey, name.name, type, data);
  }
  for (const std::string& name : pc.registry().valueNames(HKEY_LOCAL_MACHINE, SettingsKey)) {
    storedAtStart[Upper(name)] = *pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, name);
  }
  stored = storedAtStart.empty() ? Stored::Defaults : Stored::Other;
}

void Session::StartFirstCopy() {
  std::string line = CommandLine(in);
  int exitsBefore = ExitsPerformed();
  copies.push_back(Copy{pc.start(line), {}});
  Write(replay::WithText("start", line));
  AllowStartupLetter(copies.back());
  // A box that start-up left up ("/n" with the question) belongs to the exit it started.
  if (Running(copies.back())) {
    for (HWND box : BoxesOf(copies.back().app)) exitBoxes.insert(box);
  }
  // Start-up may perform one exit ("/n") or arm one timed exit; no more.
  CheckAll("start-up", true, exitsBefore);
  if (Running(copies.back())) CheckHotkeyBack(copies.back().app);
}

// The letter that start-up took (stored or from the command line) may be registered whenever
// the hotkey is on; it is read from the record, as nothing on screen shows it before the dialog.
void Session::AllowStartupLetter(Copy& copy) {
  if (copy.app.ended()) return;
  const auto* s = static_cast<const Settings*>(copy.app.global("SettingsRecord"));
  if (s != nullptr) copy.allowedKeys.insert(static_cast<unsigned char>(s->HotKey[0]));
}

// ---- What is on screen ----

bool Session::Armed(const App& app) {
  if (!TimersOf(app, "_Z11OnExitTimerP6HWND__jmj").empty()) return true;
  const Settings* s = RecordOf(app);
  return s != nullptr && s->ArmedExit == Armed::Watch && !TimersOf(app, "_Z12OnWatchTimerP6HWND__jmj").empty();
}

bool Session::HotkeyRegistered(const App& app) {
  HWND main = MainWindowOf(app);
  for (const Desktop::Hotkey& hotkey : pc.hotkeys()) {
    if (main != nullptr && hotkey.owner == main) return true;
  }
  return false;
}

HWND Session::MainWindowOf(const App& app) { return replay::MainWindowOf(pc, app); }

bool Session::Owns(const App& app, HWND window) { return replay::Owns(app, window); }

void* Session::CallbackOf(const App& app, const char* linkerName) {
  auto [at, added] = callbacks.try_emplace({&app, linkerName}, nullptr);
  if (added) at->second = app.global(linkerName);
  return at->second;
}

std::vector<winsim::TimerInfo> Session::TimersOf(const App& app, const char* callbackName) {
  std::vector<winsim::TimerInfo> found;
  if (app.ended()) return found;
  void* callback = CallbackOf(app, callbackName);
  for (const winsim::TimerInfo& timer : pc.timers(app)) {
    if (reinterpret_cast<void*>(timer.callback) == callback) found.push_back(timer);
  }
  return found;
}

// The boxes of the copy that are open now.
std::set<HWND> Session::BoxesOf(const App& app) {
  std::set<HWND> open;
  for (const winsim::Box& box : pc.boxes()) {
    if (box.window != nullptr && Owns(app, box.window)) open.insert(box.window);
  }
  return open;
}

int Session::ConfirmBoxes(const App& app) {
  int count = 0;
  for (HWND window : app.windows()) {
    auto info = pc.window(window);
    if (!info || info->title != "Confirm") continue;
    for (const winsim::ControlInfo& control : pc.dialogs().controls(window)) {
      if (control.text == ConfirmText) ++count;
    }
  }
  return count;
}

// The program's dialog in front, or null (boxes and menus are not dialogs here).
HWND Session::FrontDialog() { return replay::FrontDialog(pc, CopyApps()); }

// Every exit the programs have performed: the session's end asked for, standby asked for, the
// screen saver started, and the 16-bit launcher or the shell started.
int Session::ExitsPerformed() {
  int count = static_cast<int>(pc.session().exitRequests().size() +
                               pc.session().powerRequests().size()) +
              pc.session().screensaverStarts();
  for (const winsim::ProgramStart& start : pc.files().starts()) {
    if (start.how == "WinExec") ++count;
  }
  return count;
}

// An exit is still to come while one is armed or while a box that its steps opened is up.
bool Session::ExitPending() {
  const Copy* first = First();
  if (first == nullptr || !Running(first->app)) return false;
  if (Armed(first->app)) return true;
  std::set<HWND> open = BoxesOf(first->app);
  return std::any_of(open.begin(), open.end(), [&](HWND box) { return exitBoxes.count(box) > 0; });
}

// An exit is being performed: its question is up, or a box of a program run before it (the
// shell's stop box; 0xF0 are the icon bits). Nothing may start another one meanwhile.
bool Session::ExitStepsUp() {
  const Copy* first = First();
  if (first == nullptr || !Running(first->app)) return false;
  for (const winsim::Box& box : pc.boxes()) {
    if (box.window == nullptr || !Owns(first->app, box.window)) continue;
    if (box.text == ConfirmText || (box.style & 0xF0) == MB_ICONHAND) return true;
  }
  return false;
}

// ---- Steps ----

// The tray's notifications one by one: a press may end the session, and then the icon has gone
// before the release.
void Session::TrayNotify(std::initializer_list<UINT> messages) {
  const Copy* copy = First();
  for (UINT message : messages) {
    if (copy == nullptr || !Running(*copy) || !pc.tray().iconOf(copy->app)) return;
    pc.tray().notify(copy->app, message);
  }
}

void Session::TrayPress(bool shift) {
  pc.user().holdShift(shift);
  TrayNotify({WM_LBUTTONDOWN, WM_LBUTTONUP});
  pc.user().holdShift(false);
  Write(shift ? "tray shift press" : "tray press");
}

void Session::TrayDoubleClick() {
  TrayNotify({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
  Write("tray double click");
}

void Session::TrayRightPress() {
  TrayNotify({WM_RBUTTONDOWN, WM_RBUTTONUP});
  Write("tray right press");
}

// Any item of the open menu, through its popups: the one with the command id read, else one by its
// place. A grey one is tried by its letter key, which must do nothing.
void Session::MenuPick() {
  std::optional<winsim::OpenMenu> menu = pc.openMenu();
  std::size_t index = in.ConsumeIntegral<std::uint16_t>();
  if (!menu) return Comment("menu pick: no menu open");
  std::vector<const winsim::MenuItemInfo*> items;
  std::vector<bool> reachable;
  auto collect = [&](auto&& self, const std::vector<winsim::MenuItemInfo>& list, bool open) -> void {
    for (const winsim::MenuItemInfo& item : list) {
      if (item.separator) continue;
      if (!item.items.empty()) {
        self(self, item.items, open && !item.grayed);
        continue;
      }
      items.push_back(&item);
      reachable.push_back(open && !item.grayed);
    }
  };
  collect(collect, menu->items, true);
  if (items.empty()) return Comment("menu pick: the menu has no item");
  auto byId = std::find_if(items.begin(), items.end(),
                           [&](const winsim::MenuItemInfo* item) { return item->id == index; });
  index = byId != items.end() ? static_cast<std::size_t>(byId - items.begin()) : index % items.size();
  if (reachable[index]) {
    pickedCommand = items[index]->id;
    pc.user().pick(items[index]->text);
    Write(replay::WithText("menu pick", items[index]->text));
    return;
  }
  std::size_t mark = items[index]->text.find('&');
  if (mark == std::string::npos || mark + 1 >= items[index]->text.size()) {
    return Comment(replay::WithText("menu pick: no letter on the grey item", items[index]->text));
  }
  char letter = items[index]->text[mark + 1];
  if (letter < 'A' || (letter > 'Z' && letter < 'a') || letter > 'z') {
    return Comment(replay::WithText("menu pick: no letter on the grey item", items[index]->text));
  }
  std::string key(1, static_cast<char>(letter | 0x20));
  pc.user().key(key);
  Write("menu key " + key);
}

void Session::MenuDismiss() {
  if (pc.openMenu()) pc.user().dismissMenu();
  Write("menu dismiss");
}

void Session::AcceleratorLetter() {
  char letter = AcceleratorLetters[in.ConsumeIntegralInRange<std::size_t>(
      0, std::strlen(AcceleratorLetters) - 1)];
  const Copy* copy = First();
  if (pc.openMenu()) {
    std::string key(1, static_cast<char>(letter | 0x20));
    pc.user().key(key);
    Write("menu key " + key);
    return;
  }
  if (copy != nullptr && Running(*copy) && !copy->app.windows().empty()) pc.user().typeChar(copy->app, letter);
  Write(std::string("letter ") + letter);
}

void Session::Hotkey() {
  bool registered = in.ConsumeBool();
  UINT key = in.ConsumeIntegralInRange<UINT>('A', 'Z');
  std::vector<Desktop::Hotkey> hotkeys = pc.hotkeys();
  UINT modifiers = MOD_ALT | MOD_CONTROL;
  if (registered && !hotkeys.empty()) {
    modifiers = hotkeys.front().modifiers;
    key = hotkeys.front().key;
  }
  pc.user().pressHotkey(modifiers, key);
  Write("hotkey " + replay::HotkeyName(modifiers, key));
}

void Session::BoxAnswer() {
  int choice = in.ConsumeIntegralInRange(0, 5);
  const char* const words[] = {"box yes", "box no", "box ok", "box cancel", "box escape", "box close"};
  BoxAnswerOf(choice);
  Write(words[choice]);
}

void Session::BoxAnswerOf(int choice) {
  std::optional<winsim::Box> box = pc.openBox();
  if (!box || pc.openMenu()) return;
  const int buttons[] = {IDYES, IDNO, IDOK, IDCANCEL};
  if (choice < 4) {
    auto control = pc.dialogs().control(box->window, buttons[choice]);
    if (!control || !control->enabled || !control->visible) return;
    answeredNo = buttons[choice] == IDNO && box->text == ConfirmText;
    pc.user().answer(buttons[choice]);
  } else if (choice == 4) {
    if (pc.foreground() == box->window) pc.user().key("escape");
  } else {
    auto info = pc.window(box->window);
    if (info && (info->style & WS_SYSMENU)) pc.user().closeBox(box->window);
  }
}

// The control with the id read, else one by its place among those the user can reach.
int PickControl(const std::vector<int>& ids, int wanted) {
  if (std::find(ids.begin(), ids.end(), wanted) != ids.end()) return wanted;
  return ids[static_cast<std::size_t>(wanted) % ids.size()];
}

void Session::DialogClick() {
  int wanted = in.ConsumeIntegral<std::uint16_t>();
  HWND dialog = FrontDialog();
  if (dialog == nullptr) return Write("click " + std::to_string(wanted));
  std::vector<int> usable;
  for (const winsim::ControlInfo& control : pc.dialogs().controls(dialog)) {
    if (control.enabled && control.visible && control.id != IDC_STATIC_TEXT) usable.push_back(control.id);
  }
  if (usable.empty()) return Write("click " + std::to_string(wanted));
  int id = PickControl(usable, wanted);
  hotkeyOkPressed = id == IDOK && dialog == pc.dialogs().find(DLG_HOTKEY);
  timedExitDialogStep = dialog == pc.dialogs().find(DLG_TIMEDEXIT);
  pc.user().click(dialog, id);
  Write("click " + std::to_string(id));
}

void Session::DialogType() {
  int wanted = in.ConsumeIntegral<std::uint16_t>();
  bool replace = in.ConsumeBool();
  std::string text = in.ConsumeRandomLengthString(300);
  auto written = [&](int id) { return replay::WithText((replace ? "fill " : "type ") + std::to_string(id), text); };
  HWND dialog = FrontDialog();
  if (dialog == nullptr) return Write(written(wanted));
  typedText = text;
  std::vector<int> edits;
  for (const winsim::ControlInfo& control : pc.dialogs().controls(dialog)) {
    if (control.className == "Edit" && control.enabled && control.visible) edits.push_back(control.id);
  }
  if (edits.empty()) return Write(written(wanted));
  int id = PickControl(edits, wanted);
  timedExitDialogStep = dialog == pc.dialogs().find(DLG_TIMEDEXIT);
  NoteTypedLetters(text);
  if (dialog == pc.dialogs().find(DLG_HOTKEY) && !copies.empty()) {
    // Enter among the letters presses OK.
    // Tab, space and Esc among them could move to, tick or cancel something else first.
    hotkeyOkPressed = text.find('\r') != std::string::npos &&
                      text.find_first_of("\t \x1b\n") == std::string::npos;
    hotkeyOkTyped = true;
  }
  replay::CloseListOver(pc, CopyApps(), dialog, id);
  if (replace) {
    pc.user().fill(dialog, id, text);
  } else {
    pc.user().click(dialog, id);
    pc.user().key("end");
    pc.user().type(text);
  }
  Write(written(id));
}

void Session::DialogKey() {
  const char* const keys[] = {"enter", "ctrl+enter", "escape", "tab", "space", "down", "up", "home", "end"};
  const char* key = keys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(keys) - 1)];
  HWND dialog = FrontDialog();
  if (dialog == nullptr) return Write(std::string("key ") + key);
  timedExitDialogStep = dialog == pc.dialogs().find(DLG_TIMEDEXIT);
  // Enter presses the default OK unless the focus is on Cancel with the default look (Tab gave it
  // both), which Enter then presses.
  auto cancel = pc.dialogs().control(dialog, IDCANCEL);
  bool cancelPressed = cancel && cancel->focused && (cancel->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  hotkeyOkPressed = std::strcmp(key, "enter") == 0 && dialog == pc.dialogs().find(DLG_HOTKEY) && !cancelPressed;
  pc.user().key(key);
  Write(std::string("key ") + key);
}

void Session::DialogClose() {
  HWND dialog = FrontDialog();
  auto info = dialog != nullptr ? pc.window(dialog) : std::nullopt;
  if (info && (info->style & WS_SYSMENU)) pc.user().closeBox(dialog);
  Write("close");
}

// Every letter typed is one the user gave: Enter among them may close the dialog typed into and
// send the rest to the dialog below it, Set Hotkey's letter field among them, or to an accelerator
// that opens Set Hotkey. So it is for a path typed into the file dialog too.
void Session::NoteTypedLetters(const std::string& text) {
  if (copies.empty()) return;
  for (char ch : text) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      copies[primary].allowedKeys.insert(static_cast<UINT>(ch & ~0x20));
    }
  }
}

void Session::FileDialog() {
  int choice = in.ConsumeIntegralInRange<int>(0, static_cast<int>(std::size(BrowsePaths)) + 1);
  std::string path = choice == static_cast<int>(std::size(BrowsePaths))
                         ? in.ConsumeRandomLengthString(300)
                         : choice < static_cast<int>(std::size(BrowsePaths)) ? BrowsePaths[choice]
                                                                           : "";
  bool cancel = choice > static_cast<int>(std::size(BrowsePaths));
  std::string written = cancel ? "file cancel" : replay::WithText("file", path);
  HWND dialog = FrontDialog();
  if (dialog == nullptr || dialog != pc.dialogs().find("Open")) return Write(written);
  if (cancel) {
    replay::CloseListOver(pc, CopyApps(), dialog, IDCANCEL);
    pc.user().press("Cancel");
    return Write(written);
  }
  NoteTypedLetters(path);
  replay::CloseListOver(pc, CopyApps(), dialog, winsim::file_dialog::NameEdit);
  pc.user().fill(dialog, winsim::file_dialog::NameEdit, path);
  if (FrontDialog() == dialog) pc.user().press("Open");
  Write(written);
}

void Session::ClockAdvance() {
  int seconds = in.ConsumeIntegralInRange(0, 120);
  pc.clock().advance(std::chrono::seconds(seconds));
  Write("clock " + std::to_string(seconds));
}

void Session::PostCommand() {
  WPARAM id = in.ConsumeIntegral<std::uint16_t>();
  // Any id: one of the menus' commands, an exit type, or a number the program has no use for.
  const Copy* copy = First();
  if (copy != nullptr && Running(*copy)) {
    if (HWND main = MainWindowOf(copy->app)) pc.post(main, WM_COMMAND, id, 0);
  }
  Write("post " + std::to_string(id));
}

void Session::QueryEndSession() {
  const Copy* copy = First();
  if (copy != nullptr && Running(*copy)) {
    if (HWND main = MainWindowOf(copy->app)) pc.send(main, WM_QUERYENDSESSION, 0, 0);
  }
  Write("query end");
}

void Session::SecondCopy() {
  std::string line = CommandLine(in);
  if (secondCopies >= 2 || copies.size() >= MaxCopies) return Comment(replay::WithText("a third second copy:", line));
  ++secondCopies;
  copies.push_back(Copy{pc.start(line), {}});
  Write(replay::WithText("start", line));
  AllowStartupLetter(copies.back());
  if (Running(copies.back().app)) secondCopyResident = true;
}

void Session::StartProgram(const std::string& title) {
  replay::StartOtherProgram(pc, title, others);
  Write(replay::WithText("program start", title));
}

// Another program: one starts with a visible titled window, or a running one changes its title,
// hides or shows its window, has it closed (and ends with it), ends, or crashes.
void Session::OtherProgram() {
  int action = in.ConsumeIntegralInRange(0, 6);
  std::size_t which = in.ConsumeIntegral<std::uint8_t>();
  std::size_t titleChoice = in.ConsumeIntegralInRange<std::size_t>(0, std::size(ProgramTitles));
  std::string title = titleChoice < std::size(ProgramTitles) ? ProgramTitles[titleChoice]
                                                              : in.ConsumeRandomLengthString(300);
  title = title.substr(0, title.find('\0'));
  std::vector<winsim::SimApp*> running;
  for (winsim::SimApp& app : others) {
    if (!app.ended()) running.push_back(&app);
  }
  if (action == 0 || running.empty()) {
    if (others.size() < 6) return StartProgram(title);
    return Comment(replay::WithText("a seventh other program:", title));
  }
  winsim::SimApp& app = *running[which % running.size()];
  HWND window = app.window(0);
  std::string number = "program " + std::to_string(&app - others.data()) + " ";
  switch (action) {
    case 1: pc.apps().setTitle(window, title); return Write(replay::WithText(number + "title", title));
    case 2: pc.apps().show(window, false); return Write(number + "hide");
    case 3: pc.apps().show(window, true); return Write(number + "show");
    case 4: pc.post(window, WM_CLOSE); return Write(number + "close");  // its only window: it ends with it
    case 5: pc.apps().end(app, 0); return Write(number + "end");
    default: pc.apps().end(app, 0xC0000005); return Write(number + "crash");  // its windows go with it
  }
}

// An entry of a list in the dialog in front, clicked or double-clicked (keys move in it as well,
// through the dialog keys).
void Session::ListChoice() {
  bool twice = in.ConsumeBool();
  std::size_t wanted = in.ConsumeIntegral<std::uint8_t>();
  HWND dialog = FrontDialog();
  if (dialog == nullptr) return Comment("a list entry: no dialog in front");
  for (const winsim::ControlInfo& control : pc.dialogs().controls(dialog)) {
    if (control.className != "ListBox" || !control.enabled || !control.visible) continue;
    std::vector<std::string> items = pc.dialogs().items(dialog, control.id);
    if (items.empty()) return Comment("a list entry: the list is empty");
    const std::string& item = items[wanted % items.size()];
    if (twice) {
      pc.user().doubleChoose(dialog, control.id, item);
    } else {
      pc.user().choose(dialog, control.id, item);
    }
    return Write(replay::WithText((twice ? "choose twice " : "choose ") + std::to_string(control.id), item));
  }
  Comment("a list entry: no list in the dialog in front");
}

// The session's end from outside: WM_QUERYENDSESSION, then WM_ENDSESSION with TRUE (only when the
// copy agreed) or FALSE. With TRUE the other programs end with the session, before or after the
// copy is told, and time goes on until the machine is off: meanwhile no exit may start, neither
// its question nor its programs (an exit already under way may go on).
void Session::EndSession() {
  bool ending = in.ConsumeBool();
  bool othersFirst = in.ConsumeBool();
  int secondsAfter = in.ConsumeIntegralInRange(0, 10);
  EndSessionOf(ending, othersFirst, secondsAfter);
  Write(std::string("end session ") + (ending ? "yes" : "no") + (othersFirst ? " others-first " : " others-after ") +
        std::to_string(secondsAfter));
}

void Session::EndSessionOf(bool ending, bool othersFirst, int secondsAfter) {
  const Copy* copy = First();
  if (copy == nullptr || !Running(*copy)) return;
  HWND main = MainWindowOf(copy->app);
  if (main == nullptr) return;
  ending = pc.send(main, WM_QUERYENDSESSION, 0, 0) != FALSE && ending;
  if (!Running(*copy) || MainWindowOf(copy->app) != main) return;
  // An exit already under way (its question, a box of its pre-steps or another box it opened up)
  // may still go on.
  std::set<HWND> open = BoxesOf(copy->app);
  bool underWay = ExitStepsUp() || std::any_of(open.begin(), open.end(),
                                               [&](HWND box) { return exitBoxes.count(box) > 0; });
  int exitsBefore = ExitsPerformed();
  std::size_t boxesBefore = pc.boxes().size();
  std::size_t startsBefore = pc.files().starts().size();
  if (ending && othersFirst) replay::EndOtherPrograms(pc, others);
  pc.send(main, WM_ENDSESSION, ending ? TRUE : FALSE, 0);
  if (!ending) return;
  sessionEnded = true;
  if (!othersFirst) replay::EndOtherPrograms(pc, others);
  pc.clock().advance(std::chrono::seconds(secondsAfter));
  if (underWay || secondCopyResident) return;  // a second copy was not told: its exits are its own
  if (ExitsPerformed() != exitsBefore) Broken("an exit was performed after WM_ENDSESSION with TRUE", pc);
  std::vector<winsim::Box> boxes = pc.boxes();
  for (std::size_t at = boxesBefore; at < boxes.size(); ++at) {
    if (boxes[at].text == ConfirmText) Broken("the exit's question was shown after WM_ENDSESSION with TRUE", pc);
  }
  if (pc.files().starts().size() != startsBefore) Broken("a program was started after WM_ENDSESSION with TRUE", pc);
}

// The copy ends (Exit Program from its menu, or the machine going off after the session's end) and
// a new copy starts: with no options, with the command line of the shortcut the program saved, or
// with a line of the input. It reads what was saved: a start with no options or the shortcut's
// line is never refused for a state the program saved, and with no options it shows the settings
// as they were saved.
void Session::Restart() {
  restartedAtExits = -1;
  int how = in.ConsumeIntegralInRange(0, 2);
  std::string line = how == 2 ? CommandLine(in) : "";
  if (restarts >= 2 || copies.size() >= MaxCopies) return Comment("a third restart");
  Copy& old = copies[primary];
  replay::EndCopy(pc, old.app, sessionEnded, [this] { CloseEverything(); });
  std::optional<winsim::ShellLink> link;
  if (how == 1 && !Running(old)) {
    std::vector<std::string> links = pc.shell().links();
    if (!links.empty()) link = pc.shell().link(links.back());
  }
  // "only": no new copy follows (the old one still runs, or no shortcut was saved to start from).
  bool starts = !Running(old) && (how != 1 || link);
  Write(std::string(sessionEnded ? "restart machine-off" : "restart exit-program") + (starts ? "" : " only"));
  if (Running(old)) {
    if (!sessionEnded && MainWindowOf(old.app) != nullptr) Broken("Exit Program did not end the copy", pc);
    return;
  }
  if (how == 1) {
    if (!link) return Comment("the restart with the shortcut's line: no shortcut was saved");
    line = link->arguments;
  }
  ++restarts;
  sessionEnded = false;
  exitsOwed = 0;
  dueDuringQuestion = false;
  int exitsBefore = ExitsPerformed();
  restartedAtExits = exitsBefore;
  std::size_t boxesBefore = pc.boxes().size();
  copies.push_back(Copy{pc.start(line), {}});
  primary = copies.size() - 1;
  Write(replay::WithText("start", line));
  Copy& copy = copies[primary];
  AllowStartupLetter(copy);
  if (Running(copy)) {
    for (HWND box : BoxesOf(copy.app)) exitBoxes.insert(box);
  }
  if (how == 2 || stored == Stored::Other) return;
  std::vector<winsim::Box> boxes = pc.boxes();
  for (std::size_t at = boxesBefore; at < boxes.size(); ++at) {
    if (boxes[at].text != ConfirmText && !(boxes[at].text == WarningTooLongText && SavedATimedExitWithAWarning())) {
      Broken("the restart with \"" + line + "\" was refused for what the program saved: " + boxes[at].text, pc);
    }
  }
  if (!Running(copy) && ExitsPerformed() == exitsBefore) {
    Broken("the restart with \"" + line + "\" ended at once, for what the program saved", pc);
  }
  if (how == 0 && stored == Stored::Saved && Running(copy)) {
    if (const Settings* s = RecordOf(copy.app)) {
      std::string differs = SettingNotAsStored(*s, pc.registry());
      if (!differs.empty()) Broken("the restart shows another " + differs + " than was saved", pc);
    }
  }
}

// The Timed Exit dialog's OK leaves the flags and texts it read in the settings when it refuses
// them (a warning longer than the time left among them), so Save settings may store a timed exit
// whose warning is too long: the next start arms it and refuses it with the same box.
bool Session::SavedATimedExitWithAWarning() {
  auto on = [&](const char* name) {
    std::optional<winsim::RegistryValue> value = pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, name);
    return value && value->text() == "1";
  };
  return on("WarnFlag") && (on("AtFlag") || on("TimerFlag"));
}

// Everything of the program that is open closed, front first (replay::CloseEverything).
void Session::CloseEverything() {
  std::string stuck = replay::CloseEverything(pc, CopyApps(), g_trace);
  if (!stuck.empty()) Broken(stuck, pc);
}

// ---- The checks ----

void Session::NoteHotkeyDialog(bool& open, std::string& letter, bool& ticked) {
  HWND dialog = pc.dialogs().find(DLG_HOTKEY);
  open = dialog != nullptr;
  if (!open) return;
  letter = pc.dialogs().text(dialog, IDC_HOTKEY_LETTER);
  auto use = pc.dialogs().control(dialog, IDC_HOTKEY_USE);
  ticked = use && use->checked == BST_CHECKED;
}

// The letter in the Set Hotkey dialog, whenever it shows one: a plain letter there is one the
// user chose. After OK (or Enter) closed the dialog with "Use Hotkey" ticked, that combination must
// be registered, unless a timed exit is armed: a user told nothing would think it works.
void Session::AfterHotkeyDialog(bool wasOpen, const std::string& letter, bool ticked) {
  if (copies.empty()) return;
  Copy& copy = copies[primary];
  auto take = [&copy](const std::string& text) {
    if (text.empty()) return;
    char ch = text[0];
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      copy.allowedKeys.insert(static_cast<UINT>(ch & ~0x20));
    }
  };
  take(letter);
  bool open = false, tickedNow = false;
  std::string now;
  NoteHotkeyDialog(open, now, tickedNow);
  take(now);
  if (!Running(copy.app)) return;
  // While a timed exit is armed OK takes the letter and leaves the hotkey released.
  if (!wasOpen || open || !hotkeyOkPressed) return;
  // Pressed on its own, OK stored what the dialog showed: the tick, and a letter in upper case.
  const Settings* s = RecordOf(copy.app);
  bool plainLetter = letter.size() == 1 && ((letter[0] >= 'A' && letter[0] <= 'Z') ||
                                            (letter[0] >= 'a' && letter[0] <= 'z'));
  if (s != nullptr && !hotkeyOkTyped) {
    if ((s->HotkeyFlag != 0) != ticked) Broken("OK closed the Set Hotkey dialog, but the hotkey's tick was not stored", pc);
    if (ticked && plainLetter && static_cast<UINT>(static_cast<unsigned char>(s->HotKey[0])) !=
                                     static_cast<UINT>(letter[0] & ~0x20)) {
      Broken("OK closed the Set Hotkey dialog with the letter " + letter + ", but another letter is stored", pc);
    }
  }
  if (!ticked || Armed(copy.app)) return;
  HWND main = MainWindowOf(copy.app);
  for (const Desktop::Hotkey& hotkey : pc.hotkeys()) {
    if (hotkey.owner != main) continue;
    // Pressed on its own (not typed after other keys), OK took the letter the field showed.
    bool shown = !hotkeyOkTyped && plainLetter;
    if (shown && hotkey.key != static_cast<UINT>(letter[0] & ~0x20)) {
      Broken("OK closed the Set Hotkey dialog with the letter " + letter +
                 ", but another letter is registered",
             pc);
    }
    return;
  }
  Broken("OK closed the Set Hotkey dialog with the hotkey on, but no hotkey is registered", pc);
}

void Session::CheckRecord(const App& app) {
  const auto* s = static_cast<const Settings*>(app.global("SettingsRecord"));
  if (s == nullptr) return;
  auto ends = [&](const char* field, std::size_t size, const char* name) {
    if (strnlen(field, size) == size) Broken(std::string("the text field ") + name + " runs past its end", pc);
  };
  ends(s->HotKey, sizeof s->HotKey, "HotKey");
  ends(s->TimerValue, sizeof s->TimerValue, "TimerValue");
  ends(s->AtValue, sizeof s->AtValue, "AtValue");
  ends(s->WarnValue, sizeof s->WarnValue, "WarnValue");
  ends(s->WarningText, sizeof s->WarningText, "WarningText");
  ends(s->ProgramsToRun, sizeof s->ProgramsToRun, "ProgramsToRun");
  for (const auto& slot : s->ProgramSlots) ends(slot, sizeof slot, "ProgramSlots");
  const auto* tray = static_cast<const NOTIFYICONDATAA*>(app.global("TrayIconData"));
  if (tray == nullptr) Broken("the tray icon's record is not found", pc);
  ends(tray->szTip, 64, "the tray tip");
}

void Session::CheckCopy(const Copy& copy) {
  const App& app = copy.app;
  if (!Running(app)) return;
  bool armed = Armed(app);
  if (TimersOf(app, "_Z11OnExitTimerP6HWND__jmj").size() > 1) Broken("two exit timers are set", pc);
  if (TimersOf(app, "_Z14OnWarningTimerP6HWND__jmj").size() > 1) Broken("two warning timers are set", pc);
  if (TimersOf(app, "_Z15OnCountdownTickP6HWND__jmj").size() > 1) Broken("two countdown timers are set", pc);
  int countdowns = 0;
  for (HWND dialog : pc.dialogs().open()) {
    if (Owns(app, dialog) && pc.dialogs().control(dialog, IDC_COUNTDOWN_ABORT)) ++countdowns;
  }
  if (countdowns > 1) Broken("two countdown windows are open", pc);
  if (countdowns > 0 && !armed) Broken("a countdown window is open while no timed exit is armed", pc);

  HWND main = MainWindowOf(app);
  int registered = 0;
  for (const Desktop::Hotkey& hotkey : pc.hotkeys()) {
    if (hotkey.owner != main || main == nullptr) continue;
    ++registered;
    if (armed) Broken("a hotkey is registered while a timed exit is armed", pc);
    if (hotkey.modifiers != (MOD_ALT | MOD_CONTROL)) Broken("the hotkey is not Ctrl+Alt", pc);
    if (!copy.allowedKeys.count(hotkey.key)) {
      Broken("the hotkey registered is key " + std::to_string(hotkey.key) +
                 ", which is neither the start-up letter nor a letter A-Z the user gave",
             pc);
    }
  }
  if (registered > 1) Broken("more than one hotkey is registered", pc);

  // With two copies resident, one's end of the session reaches the other in the middle of its own
  // timer's end; the icon is checked while one copy runs.
  std::optional<winsim::TrayIcon> icon = pc.tray().iconOf(app);
  // Armed, it shows "Timed Exit", or "Waiting for " and the title of the watched program; else the
  // exit type's own icon and tip.
  if (icon && !secondCopyResident) {
    bool showsArmed = icon->icon == TimedExitIcon &&
                      (icon->tip == TimedExitTip || icon->tip.rfind("Waiting for ", 0) == 0);
    if (showsArmed != armed) {
      Broken(armed ? "a timed exit is armed, but the icon does not show it"
                   : "the icon shows a timed exit, but none is armed",
             pc);
    }
    const Settings* s = RecordOf(app);
    const ExitTypeRow* row = s != nullptr ? FindExitType(s->ExitType) : nullptr;
    if (!armed && row != nullptr && (icon->icon != row->iconResource || icon->tip != row->tip)) {
      Broken(std::string("nothing is armed and the exit type is ") + row->tip + ", but the icon shows " +
                 icon->icon + " \"" + icon->tip + "\"",
             pc);
    }
  }
  CheckCountdown(app);
  if (ConfirmBoxes(app) > 1) Broken("two exit questions are up at once", pc);
  // A refusal of a timed exit shows once the exit is stopped: the box runs a loop, which would
  // let the exit timer fire while the user reads that it will not.
  if (std::optional<winsim::Box> box = pc.openBox(); box && Owns(app, box->window)) {
    bool refusal = std::any_of(std::begin(RefusedTimedExit), std::end(RefusedTimedExit),
                               [&](const char* text) { return box->text == text; });
    if (refusal && !refusalsSeen.count(box->window)) {
      refusalsSeen.insert(box->window);
      if (armed) Broken("a timed exit is still armed when its refusal is shown", pc);
    }
  }
  CheckRecord(app);
}

// The open menu shows the record: the exit type ticked, the toggles ticked as their flags, the exit
// types grey exactly while a timed exit is armed, Change Settings, About and Exit Program never grey.
void Session::CheckMenu(const Copy& copy) {
  std::optional<winsim::OpenMenu> menu = pc.openMenu();
  const Settings* s = RecordOf(copy.app);
  if (!menu || s == nullptr || menu->owner != MainWindowOf(copy.app)) return;
  bool armed = Armed(copy.app);
  const std::pair<UINT, LONG> toggles[] = {{CMD_SINGLECLICK, s->ClickFlag}, {CMD_FORCE, s->ForceFlag},
                                           {CMD_EJECT, s->EjectFlag},     {CMD_BLOCK, s->BlockFlag},
                                           {CMD_CONFIRM, s->ConfirmFlag}};
  auto walk = [&](auto&& self, const std::vector<winsim::MenuItemInfo>& items, bool top) -> void {
    for (const winsim::MenuItemInfo& item : items) {
      self(self, item.items, false);
      if (item.separator || item.id == 0) continue;
      if (FindExitType(item.id) != nullptr) {
        if (item.checked != (static_cast<LONG>(item.id) == s->ExitType)) {
          Broken("the menu's tick on " + item.text + " is not the exit type chosen", pc);
        }
        if (top && item.grayed != armed) {
          Broken("the menu's exit type " + item.text + (armed ? " is not grey while" : " is grey while no") +
                     " timed exit is armed",
                 pc);
        }
      }
      for (const auto& [id, flag] : toggles) {
        if (item.id == id && item.checked != (flag != 0)) Broken("the menu's tick on " + item.text + " is not its setting", pc);
      }
      if ((item.id == CMD_SETTINGS || item.id == CMD_ABOUT || item.id == CMD_EXITPROGRAM) && item.grayed) {
        Broken("the menu's " + item.text + " is grey", pc);
      }
    }
  };
  walk(walk, menu->items, true);
}

// The countdown shows the whole seconds left until the exit timer fires ("mm:ss").
void Session::CheckCountdown(const App& app) {
  std::vector<winsim::TimerInfo> exitTimer = TimersOf(app, "_Z11OnExitTimerP6HWND__jmj");
  if (exitTimer.empty()) return;
  for (HWND dialog : pc.dialogs().open()) {
    auto info = pc.window(dialog);
    if (!Owns(app, dialog) || !info || !info->visible || !pc.dialogs().control(dialog, IDC_COUNTDOWN_TIME)) continue;
    std::string shown = pc.dialogs().text(dialog, IDC_COUNTDOWN_TIME);
    unsigned minutes = 0, seconds = 0;
    if (std::sscanf(shown.c_str(), "%u:%u", &minutes, &seconds) != 2) Broken("the countdown shows " + shown, pc);
    std::uint64_t now = pc.clock().now();
    std::uint64_t left = exitTimer.front().dueMs > now ? exitTimer.front().dueMs - now : 0;
    if (minutes * 60 + seconds != (left + 999) / 1000) {
      Broken("the countdown shows " + shown + ", but the exit comes in " + std::to_string(left) + " ms", pc);
    }
  }
}

// Once an armed exit has ended, the hotkey that is on with a letter is registered again, unless
// another program holds its combination.
void Session::CheckHotkeyBack(const App& app) {
  const Settings* s = RecordOf(app);
  if (s == nullptr || Armed(app) || !s->HotkeyFlag || MainWindowOf(app) == nullptr) return;
  UINT key = static_cast<unsigned char>(s->HotKey[0]);
  if (key < 'A' || key > 'Z' || heldKeys.count(key)) return;
  for (const Desktop::Hotkey& hotkey : pc.hotkeys()) {
    if (hotkey.key == key && hotkey.owner != MainWindowOf(app)) return;  // another copy's
  }
  if (!HotkeyRegistered(app)) {
    Broken(std::string("the hotkey is on with the letter ") + static_cast<char>(key) +
               " and nothing is armed, but no hotkey is registered",
           pc);
  }
}

void Session::CheckRegistry() {
  int calls = pc.registry().callCount();
  if (calls == registryCallsChecked) return;  // nothing written since the last check
  registryCallsChecked = calls;
  std::vector<std::string> names = pc.registry().valueNames(HKEY_LOCAL_MACHINE, SettingsKey);
  std::size_t written = 0;
  for (const std::string& name : names) {
    std::optional<winsim::RegistryValue> value =
        pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, name);
    if (!value) continue;
    auto before = storedAtStart.find(Upper(name));
    if (before != storedAtStart.end() && before->second.type == value->type &&
        before->second.data == value->data) {
      continue;  // as it was stored before the start
    }
    ++written;
    const StoredName* known = nullptr;
    for (const StoredName& each : StoredNames) {
      if (Upper(each.name) == Upper(name)) known = &each;
    }
    if (known == nullptr) Broken("the program wrote the value " + name + ", which it never reads", pc);
    if (value->type != REG_SZ || value->data.size() != known->length ||
        std::find(value->data.begin(), value->data.end(), 0) == value->data.end()) {
      Broken("the value " + name + " is not of the program's type and length", pc);
    }
  }
  if (g_trace) std::printf("  # registry: %zu values, %zu written by the program\n", names.size(), written);
  if (names.empty()) {
    stored = Stored::Defaults;
  } else if (written > 0 && written == names.size()) {  // every value there is one the program wrote
    stored = Stored::Saved;
  } else if (written > 0) {
    stored = Stored::Other;
  }
}

// The stored settings of the record, by their value names.
const std::pair<const char*, LONG Settings::*> NumberSettings[] = {
    {"ExitType", &Settings::ExitType},   {"ForceFlag", &Settings::ForceFlag},
    {"ClickFlag", &Settings::ClickFlag}, {"ConfirmFlag", &Settings::ConfirmFlag},
    {"EjectFlag", &Settings::EjectFlag}, {"BlockFlag", &Settings::BlockFlag},
    {"HotkeyFlag", &Settings::HotkeyFlag}, {"TimerFlag", &Settings::TimerFlag},
    {"AtFlag", &Settings::AtFlag},       {"WarnFlag", &Settings::WarnFlag},
    {"RunBeforeExit", &Settings::RunBeforeExit}};

// The first stored value that the record does not show as stored (a number as its decimal text, a
// text up to its NUL), or "". A value not stored keeps its default, which is not checked here.
std::string SettingNotAsStored(const Settings& record, winsim::Registry& registry) {
  auto storedText = [&](const char* name) -> std::optional<std::string> {
    std::optional<winsim::RegistryValue> value = registry.get(HKEY_LOCAL_MACHINE, SettingsKey, name);
    if (!value) return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    return text.substr(0, text.find('\0'));
  };
  for (const auto& [name, field] : NumberSettings) {
    std::optional<std::string> text = storedText(name);
    if (text && std::atol(text->c_str()) != record.*field) return name;
  }
  const std::pair<const char*, const char*> texts[] = {
      {"HotKey", record.HotKey},         {"TimerValue", record.TimerValue},
      {"AtValue", record.AtValue},       {"WarnValue", record.WarnValue},
      {"WarningText", record.WarningText}, {"ProgramsToRun", record.ProgramsToRun}};
  for (const auto& [name, field] : texts) {
    std::optional<std::string> text = storedText(name);
    if (text && *text != field) return name;
  }
  return "";
}

// The first stored setting in which two records differ, or "" (texts up to their end).
std::string DifferentSetting(const Settings& a, const Settings& b) {
  for (const auto& [name, field] : NumberSettings) {
    if (a.*field != b.*field) return name;
  }
  auto same = [](const char* x, const char* y, std::size_t size) { return std::strncmp(x, y, size) == 0; };
  if (!same(a.HotKey, b.HotKey, sizeof a.HotKey)) return "HotKey";
  if (!same(a.TimerValue, b.TimerValue, sizeof a.TimerValue)) return "TimerValue";
  if (!same(a.AtValue, b.AtValue, sizeof a.AtValue)) return "AtValue";
  if (!same(a.WarnValue, b.WarnValue, sizeof a.WarnValue)) return "WarnValue";
  if (!same(a.WarningText, b.WarningText, sizeof a.WarningText)) return "WarningText";
  if (!same(a.ProgramsToRun, b.ProgramsToRun, sizeof a.ProgramsToRun)) return "ProgramsToRun";
  return "";
}

// `mayExit`: the step may start an exit (a click, the hotkey, a Shift+click choice, start-up),
// and none is being performed as it comes.
void Session::CheckAll(const char* step, bool mayExit, int exitsBefore) {
  if (!g_failures.empty()) {
    std::string what = std::string("winsim reported, after ") + step + ": " + g_failures.front();
    Broken(what, pc);
  }
  int exits = ExitsPerformed() - exitsBefore;
  exitsOwed += (mayExit ? 1 : 0) - exits;
  if (exitsOwed < 0 && !secondCopyResident) {
    Broken(std::string("an exit was performed after ") + step +
               ", which no click, hotkey, choice or timer of its own asked for",
           pc);
  }
  if (!ExitPending()) exitsOwed = 0;
  for (const Copy& copy : copies) CheckCopy(copy);
  CheckRegistry();
}

Session::Before Session::Note() {
  Before before;
  const Copy* first = First();
  if (first == nullptr || !Running(first->app)) return before;
  const App& app = first->app;
  before.running = true;
  before.armed = Armed(app);
  before.confirmUp = ConfirmBoxes(app) > 0;
  before.exitStepsUp = ExitStepsUp();
  HWND front = FrontDialog();
  before.countdownInFront = front != nullptr && pc.dialogs().control(front, IDC_COUNTDOWN_ABORT).has_value();
  if (HWND timed = pc.dialogs().find(DLG_TIMEDEXIT)) {
    auto none = pc.dialogs().control(timed, IDC_TIMED_NONE);
    before.noTimedExitTicked = none && none->checked == BST_CHECKED;
  }
  before.boxesShown = pc.boxes().size();
  if (const Settings* s = RecordOf(app)) before.record = *s;
  return before;
}

// What the step did is what the user asked for, and nothing else happened to an armed exit.
void Session::CheckOutcome(const Before& before, Kind kind, int exits) {
  const Copy* first = First();
  if (first == nullptr || !Running(first->app) || !before.running || secondCopyResident) {
    dueDuringQuestion = false;
    return;
  }
  const App& app = first->app;
  const Settings* s = RecordOf(app);
  bool armed = Armed(app);
  bool confirmUp = ConfirmBoxes(app) > 0;
  bool newBox = pc.boxes().size() > before.boxesShown;
  // A stored exit type outside the nine performs nothing, by design: no exit of it is owed.
  bool exitType = s != nullptr && FindExitType(s->ExitType) != nullptr;
  if (answeredNo && exits > 0 && !before.armed && !dueDuringQuestion) {
    Broken("\"No\" to \"Are you sure you want to exit ?\" performed an exit", pc);
  }
  if (dueDuringQuestion && !confirmUp) {
    if (exits == 0 && !armed && !newBox && exitType) {
      Broken("an armed exit came due while another exit's question was up; that question has gone, "
             "and the armed exit was neither performed, nor armed again, nor refused in a box",
             pc);
    }
    dueDuringQuestion = false;
  }
  // An armed exit that its timer ends is performed, asked about or refused in a box.
  if (kind == ClockStep && before.armed && !armed && exitType) {
    if (before.confirmUp && confirmUp) {
      dueDuringQuestion = exits == 0;
    } else if (exits == 0 && !newBox && !confirmUp && !before.exitStepsUp && !ExitStepsUp()) {
      Broken("an armed exit came due and was lost: no exit was performed, no question and no box shown", pc);
    }
  }
  // Steps that neither click the icon, nor press the hotkey, nor move the clock, nor choose Abort
  // or "No timed exit": an armed exit stays armed through them.
  bool quiet = kind == DialogClickStep || kind == DialogTypeStep || kind == DialogKeyStep ||
               kind == DialogCloseStep || kind == FileDialogStep || kind == TrayRightPressStep ||
               kind == MenuDismissStep || kind == AcceleratorStep || kind == QueryEndStep;
  if (before.armed && !armed && quiet && !before.countdownInFront && !before.noTimedExitTicked &&
      typedText.find('\t') == std::string::npos) {
    Broken("an armed exit was stopped by a step that is neither its timer, Abort, a click, the hotkey, "
           "\"No timed exit\" nor the watched program's end",
           pc);
  }
  // The hotkey comes back when the armed exit ends if it was on then. Set Hotkey's check box turns
  // it on at once and registers it only at OK: ticked in the same step after the end (typed text
  // that closes a dialog above it, then a blank), it stays unregistered until OK.
  if (before.armed && !armed && before.record.HotkeyFlag) CheckHotkeyBack(app);
  // A menu item picked changes its own setting and no other (a box it shows, "Screensaver cannot
  // be forced", keeps the rest of it waiting).
  if (pickedCommand != 0 && s != nullptr && !pc.openBox()) {
    Settings expected = before.record;
    bool known = true;
    auto flip = [](LONG& flag) { flag = flag ? 0 : 1; };
    if (FindExitType(pickedCommand) != nullptr) {
      expected.ExitType = static_cast<LONG>(pickedCommand);
      if (pickedCommand == TypeScreensaver) expected.ForceFlag = 0;
    } else {
      switch (pickedCommand) {
        case CMD_SINGLECLICK: flip(expected.ClickFlag); break;
        case CMD_EJECT: flip(expected.EjectFlag); break;
        case CMD_BLOCK: flip(expected.BlockFlag); break;
        case CMD_CONFIRM: flip(expected.ConfirmFlag); break;
        case CMD_FORCE:
          flip(expected.ForceFlag);
          if (expected.ExitType == TypeScreensaver) expected.ForceFlag = 0;
          break;
        default: known = false; break;
      }
    }
    if (exits > 0) expected.BlockFlag = 0;  // an exit performed (the Shift+click choice) lifts the block
    std::string differs = known ? DifferentSetting(expected, *s) : "";
    if (!differs.empty()) {
      Broken("the menu item " + std::to_string(pickedCommand) + " picked did not change exactly its own setting: " +
                 differs + " is " + std::to_string(differs == "ExitType" ? s->ExitType : 0),
             pc);
    }
  }
  CheckMenu(*first);
}

bool Session::Step() {
  static const char* const Names[] = {
      "a tray press", "a tray double click", "a tray right press", "a tray Shift+press",
      "a menu pick", "a menu dismissed", "a letter key", "a hotkey", "a box answer",
      "a dialog click", "typing", "a key in a dialog", "a dialog's close box", "the file dialog",
      "the clock", "another program's WM_COMMAND", "WM_QUERYENDSESSION", "a second copy",
      "closing everything", "another program", "a list entry", "the session's end", "a restart"};
  if (in.remaining_bytes() == 0) return false;
  auto kind = static_cast<Kind>(in.ConsumeIntegralInRange<int>(0, KindCount - 1));
  // After the session's end the machine goes off: what comes next is the next start.
  if (sessionEnded) {
    if (restarts >= 2) return false;
    kind = RestartStep;
  }
  const Copy* first = First();
  bool liveBefore = ExitPending();
  bool exitStepsUp = ExitStepsUp();
  bool armedBefore = first != nullptr && Running(first->app) && Armed(first->app);
  std::set<HWND> boxesBefore =
      first != nullptr && Running(first->app) ? BoxesOf(first->app) : std::set<HWND>{};
  std::optional<winsim::OpenMenu> menu = pc.openMenu();
  bool menuOpen = menu.has_value();
  // The Shift+click menu holds only the exit types; the full menu has popups.
  bool shortMenuOpen = menu && std::none_of(menu->items.begin(), menu->items.end(),
                                            [](const winsim::MenuItemInfo& item) { return !item.items.empty(); });
  int exitsBefore = ExitsPerformed();
  bool hotkeyDialogOpen = false, ticked = false;
  std::string letter;
  NoteHotkeyDialog(hotkeyDialogOpen, letter, ticked);
  bool trigger = false;
  hotkeyOkPressed = false;
  hotkeyOkTyped = false;
  timedExitDialogStep = false;
  pickedCommand = 0;
  answeredNo = false;
  typedText.clear();
  Before before = Note();
  // An open menu takes every click and key: doing anything else means first clicking outside it,
  // which closes it, and neither the clock nor another program runs its loop meanwhile. A press on
  // the icon is such a click too: the menu's loop holds the mouse and takes it, so the icon is
  // pressed once the menu has closed.
  bool menuStep = kind == MenuPickStep || kind == MenuDismissStep || kind == AcceleratorStep;
  if (menuOpen && !menuStep) {
    pc.user().dismissMenu();
    Write("menu dismiss");
  }
  switch (kind) {
    case TrayPressStep: TrayPress(false); trigger = true; break;
    case TrayDoubleClickStep: TrayDoubleClick(); trigger = true; break;
    case TrayRightPressStep: TrayRightPress(); break;
    case TrayShiftPressStep: TrayPress(true); break;
    case MenuPickStep: MenuPick(); trigger = shortMenuOpen; break;
    case MenuDismissStep: MenuDismiss(); break;
    case AcceleratorStep: AcceleratorLetter(); trigger = shortMenuOpen; break;
    case HotkeyStep: Hotkey(); trigger = true; break;
    case BoxAnswerStep: BoxAnswer(); break;
    case DialogClickStep: DialogClick(); break;
    case DialogTypeStep: DialogType(); break;
    case DialogKeyStep: DialogKey(); break;
    case DialogCloseStep: DialogClose(); break;
    case FileDialogStep: FileDialog(); break;
    case ClockStep: ClockAdvance(); break;
    case PostCommandStep: PostCommand(); break;
    case QueryEndStep: QueryEndSession(); break;
    case ProgramStep: OtherProgram(); break;
    case ListStep: ListChoice(); break;
    case EndSessionStep: EndSession(); break;
    case RestartStep:
      // What closing the old copy performed was owed to it; the new copy's start-up may perform
      // one exit of its own ("/n").
      Restart();
      if (restartedAtExits >= 0) exitsBefore = restartedAtExits;
      trigger = true;
      break;
    case SecondCopyStep:
      // What the new copy performs is its own ("/n"): it does not count for the first one.
      SecondCopy();
      exitsBefore = ExitsPerformed();
      break;
    case CloseEverythingStep:
      CloseEverything();
      Write("close everything");
      break;
    case KindCount: break;
  }
  AfterHotkeyDialog(hotkeyDialogOpen, letter, ticked);
  // A box that a step starting an exit opened (its question, "Screensaver cannot be forced" of a
  // type chosen from the Shift+click menu, which is performed once the box is closed), or one
  // that opened while an exit was under way and belongs to it (the question, or the shell's stop
  // box about a program run before it, "Cannot find the file"; 0xF0 are the icon bits) keeps that
  // exit under way while it is up.
  if ((trigger || liveBefore) && first != nullptr && Running(first->app)) {
    for (const winsim::Box& box : pc.boxes()) {
      if (box.window == nullptr || boxesBefore.count(box.window) || !Owns(first->app, box.window)) continue;
      if (trigger || box.text == ConfirmText || (box.style & 0xF0) == MB_ICONHAND) {
        exitBoxes.insert(box.window);
      }
    }
  }
  // Arming a timed exit (a click, the hotkey, OK in Timed Exit Options) asks for its exit later;
  // OK there with the time of day now arms an exit that comes at once.
  bool armedNow = first != nullptr && Running(first->app) && Armed(first->app);
  bool mayExit = trigger || (armedNow && !armedBefore) || timedExitDialogStep;
  // A restart's new copy owes its own start-up's exit, whatever the old one was doing.
  CheckAll(Names[kind], (mayExit && !exitStepsUp) || kind == RestartStep, exitsBefore);
  CheckOutcome(before, kind, ExitsPerformed() - exitsBefore);
  return true;
}

void Session::Run() {
  const char* scriptPath = std::getenv("SEQUENCE_SCRIPT");
  if (scriptPath != nullptr && (script = std::fopen(scriptPath, "w")) == nullptr) {
    std::fprintf(stderr, "cannot write the script to %s\n", scriptPath);
    std::exit(1);
  }
  SetUpMachine();
  StoreValues();
  StartFirstCopy();
  for (int step = 0; step < 64 && !pc.session().end(); ++step) {
    if (!Step()) break;
  }
  if (pc.session().end() || sessionEnded) return;
  CloseEverything();
  Write("close everything");
  CheckAll("closing everything", false, ExitsPerformed());
  // The main loop runs again: a right press on the icon opens the menu.
  const Copy* first = First();
  if (first != nullptr && Running(first->app) && pc.tray().iconOf(first->app)) {
    pc.tray().rightClick(first->app);
    Write("tray right press");
    if (!pc.openMenu()) Broken("after everything was closed, a right press opens no menu", pc);
    pc.user().dismissMenu();
    Write("menu dismiss");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  winsim::SetProgram(HALTIX_PROGRAM_MODULE, HALTIX_RES_PATH);
  winsim::KeepProgramModules(true);
  winsim::OnFailure([](const std::string& failure) { g_failures.push_back(failure); });
  {
    Desktop pc;
    pc.start("/?");
    g_options = sequence_reach::OptionsOfList(pc.screen());
  }
  if (g_options.empty()) {
    std::fprintf(stderr, "the program's \"/?\" list named no option\n");
    std::exit(1);
  }
  g_trace = std::getenv("SEQUENCE_TRACE") != nullptr;
  if (g_trace) {
    for (const std::string& option : g_options) std::printf("  # option %s\n", option.c_str());
  }
  g_failures.clear();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_failures.clear();
  FuzzedDataProvider input(data, size);
  Session session(input);
  session.Run();
  return 0;
}
