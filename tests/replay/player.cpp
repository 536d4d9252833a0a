#include "player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "replay_resource_names.h"
#include "winsim/file_dialog.h"
#include "winsim/machine.h"

namespace replay {

namespace {

using winsim::App;
using winsim::Desktop;

constexpr int ExitProgramCommand = 130;  // the menu's Exit Program

bool StartsWith(const std::string& line, const std::string& word) {
  return line.rfind(word, 0) == 0;
}

// A whole number of the line, all of it digits (a sign first where allowed).
std::optional<long> Number(const std::string& text, bool signedNumber = false) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (std::size_t at = 0; at < text.size(); ++at) {
    bool sign = at == 0 && signedNumber && text[at] == '-' && text.size() > 1;
    if (!sign && (text[at] < '0' || text[at] > '9')) return std::nullopt;
  }
  return std::strtol(text.c_str(), nullptr, 10);
}

// An ID: a number, a name of res/resource.h, or one of the box buttons' names.
std::optional<int> Id(const std::string& text) {
  if (std::optional<long> number = Number(text, true)) return static_cast<int>(*number);
  const std::pair<const char*, int> buttons[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL},
                                                 {"IDYES", IDYES}, {"IDNO", IDNO}};
  for (const auto& [name, value] : buttons) {
    if (text == name) return value;
  }
  for (const ReplayResourceName& row : ReplayResourceNames) {
    if (text == row.name) return row.value;
  }
  return std::nullopt;
}

// The word after the first `count` blanks-separated words, and the rest: "fill 241 text" gives
// "241" and "text" for count 1.
bool Split(const std::string& line, std::size_t count, std::string& word, std::string& rest) {
  std::size_t at = 0;
  for (std::size_t skipped = 0; skipped < count; ++skipped) {
    at = line.find(' ', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  std::size_t end = line.find(' ', at);
  word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  rest = end == std::string::npos ? "" : line.substr(end + 1);
  return true;
}

// What is on screen with the windows' handles: a box that is followed by one of the same text
// (the shell's, once for each program slot) is still a change.
std::string ScreenState(Desktop& pc) {
  std::string state = pc.screen();
  for (HWND window : pc.dialogs().open()) state += " " + std::to_string(reinterpret_cast<std::uintptr_t>(window));
  if (std::optional<winsim::Box> box = pc.openBox()) {
    state += " box " + std::to_string(reinterpret_cast<std::uintptr_t>(box->window));
  }
  return state;
}

}  // namespace

std::string ScriptText(const std::string& text) {
  std::string escaped = Escape(text);
  if (!escaped.empty() && escaped.back() == ' ') escaped.replace(escaped.size() - 1, 1, "\\x20");
  return escaped;
}

std::string WithText(const std::string& words, const std::string& text) {
  return text.empty() ? words : words + " " + ScriptText(text);
}

void AddMachineFiles(Desktop& pc) {
  winsim::AppSpec quick;
  quick.endsAfter = std::chrono::milliseconds(1500);
  pc.files().addProgram("C:\\TOOLS\\TOOL.EXE", quick);
  pc.files().addProgram("C:\\Program Files\\Tool\\tool.exe", quick);
  pc.files().addProgram("C:\\Program.exe", quick);
  pc.files().addProgram("C:\\TOOLS\\VIEW.EXE", quick);
  pc.files().addDocument("C:\\DOCS\\README.TXT", "C:\\TOOLS\\VIEW.EXE");
  pc.files().addShortcut("C:\\DOCS\\Tool.lnk", "C:\\TOOLS\\TOOL.EXE");
}

bool SetUpMachine(Desktop& pc, const std::string& word, const std::string& argument,
                  std::vector<winsim::SimApp>& others) {
  bool empty = argument == "empty";
  if (!argument.empty() && !empty && word != "timer-refused") return false;
  if (word == "run-key") {
    pc.registry().createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  } else if (word == "policies-key") {
    pc.registry().createKey(HKEY_CURRENT_USER,
                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
  } else if (word == "cdrom") {
    pc.drives().add('D', winsim::DriveKind::CdRom, !empty);
  } else if (word == "removable") {
    pc.drives().add('E', winsim::DriveKind::Removable, !empty);
  } else if (word == "long-browse-files") {
    winsim::AppSpec quick;
    quick.endsAfter = std::chrono::milliseconds(1500);
    pc.files().addProgram(LongBrowsePath, quick);
    pc.files().addProgram(LongBlankBrowsePath, quick);
  } else if (word == "slow-close") {
    // No visible window and no title: the watch's list never shows it; each message takes it
    // longer than the forced close waits for an answer.
    winsim::AppSpec slow;
    slow.commandLine = "C:\\APPS\\SLOW.EXE";
    slow.windows = {winsim::AppWindow{"SlowFrame", "", false, false}};
    slow.answerTime = std::chrono::milliseconds(2000);
    others.push_back(pc.apps().start(slow));
  } else if (word == "no-comdlg") {
    pc.faults().fail("LoadLibraryA").onlyFor("COMDLG32.DLL");
  } else if (word == "no-comdlg-export") {
    pc.faults().fail("GetProcAddress").onlyFor("GetOpenFileNameA");
  } else if (word == "no-link-object") {
    pc.faults().fail("CoCreateInstance");
  } else if (word == "no-persist-file") {
    pc.faults().fail("IShellLinkA::QueryInterface");
  } else if (word == "link-save-fails") {
    pc.faults().fail("IPersistFile::Save");
  } else if (word == "no-start-menu") {
    pc.faults().fail("SHGetSpecialFolderLocation");
  } else if (word == "registry-refuses") {
    pc.faults().fail("RegCreateKeyExA").onlyFor(ProgramKey);
  } else if (word == "timer-refused") {
    std::optional<long> call = Number(argument);
    if (!call || *call < 1) return false;
    pc.faults().fail("SetTimer").fromCall(static_cast<int>(*call)).times(1);
  } else if (word == "no-short-path") {
    pc.faults().fail("GetShortPathNameA");
  } else {
    return false;
  }
  return !empty || word == "cdrom" || word == "removable";
}

void StartOtherProgram(Desktop& pc, const std::string& title, std::vector<winsim::SimApp>& others) {
  winsim::AppSpec behaviour;
  behaviour.commandLine = "C:\\APPS\\PROGRAM" + std::to_string(others.size()) + ".EXE";
  behaviour.windows = {winsim::AppWindow{"ProgramFrame", title, true, false}};
  others.push_back(pc.apps().start(behaviour));
}

void EndOtherPrograms(Desktop& pc, std::vector<winsim::SimApp>& others) {
  for (winsim::SimApp& app : others) {
    if (!app.ended()) pc.apps().end(app, 0);
  }
}

HWND MainWindowOf(Desktop& pc, const App& app) {
  for (HWND window : app.windows()) {
    auto info = pc.window(window);
    if (info && info->className == "Haltix95") return window;
  }
  return nullptr;
}

bool Owns(const App& app, HWND window) {
  if (window == nullptr || app.ended()) return false;
  std::vector<HWND> windows = app.windows();
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

HWND FrontDialog(Desktop& pc, const std::vector<const App*>& copies) {
  HWND front = pc.foreground();
  if (front == nullptr || pc.openBox() || pc.openMenu()) return nullptr;
  auto info = pc.window(front);
  if (!info || info->className != "#32770" || !info->enabled || !info->visible) return nullptr;
  for (const App* copy : copies) {
    if (Owns(*copy, front)) return front;
  }
  return nullptr;
}

bool ListDown(Desktop& pc, const std::vector<const App*>& copies) {
  for (const App* copy : copies) {
    if (copy->ended()) continue;
    for (HWND window : copy->windows()) {
      auto info = pc.window(window);
      if (info && info->visible && info->parent == nullptr && info->className == "ComboLBox") return true;
    }
  }
  return false;
}

void CloseListOver(Desktop& pc, const std::vector<const App*>& copies, HWND dialog, int id) {
  if (ListDown(pc, copies)) pc.user().click(dialog, id);
}

// Esc or the close box on everything that is open, front first; a question without either is
// answered No, as the user who wants it all gone does. A window that a later one lies over (a menu
// under a dialog opened from its loop) ends only after that one: when an action changes nothing,
// the next window is tried.
std::string CloseEverything(Desktop& pc, const std::vector<const App*>& copies, bool diagnostics) {
  std::set<HWND> answered;
  // Each round closes one thing; a deep stack of dialogs, each with its boxes, takes a hundred.
  for (int round = 0; round < 200; ++round) {
    std::string before = ScreenState(pc);
    if (diagnostics) std::printf("  # closing, round %d\n", round);
    if (pc.openMenu()) {
      pc.user().dismissMenu();
      if (ScreenState(pc) != before) continue;
    }
    // An answered box is hidden at once, though its loop waits for any loop opened inside it (a
    // dialog or a box opened meanwhile) to end; a box is answered once: the frontmost box not
    // answered yet is answered next, then the dialogs.
    std::vector<winsim::Box> boxes = pc.openBoxes();
    auto unanswered = std::find_if(boxes.begin(), boxes.end(),
                                   [&](const winsim::Box& open) { return answered.count(open.window) == 0; });
    std::optional<winsim::Box> box;
    if (!boxes.empty()) box = unanswered != boxes.end() ? *unanswered : boxes.front();
    if (unanswered != boxes.end() && !pc.openMenu()) {
      answered.insert(box->window);
      int button = pc.dialogs().control(box->window, IDNO)       ? IDNO
                   : pc.dialogs().control(box->window, IDCANCEL) ? IDCANCEL
                                                                 : IDOK;
      pc.user().click(box->window, button);
      if (ScreenState(pc) != before) continue;
    }
    std::vector<HWND> open;  // the program's visible dialogs, the foreground one first
    for (const App* copy : copies) {
      if (copy->ended()) continue;
      for (HWND dialog : pc.dialogs().open()) {
        auto info = pc.window(dialog);
        if (Owns(*copy, dialog) && info && info->visible && info->enabled) {
          open.insert(dialog == pc.foreground() ? open.begin() : open.end(), dialog);
        }
      }
    }
    if (!box && !pc.openMenu() && open.empty()) return "";
    bool changed = false;
    for (HWND dialog : open) {
      if (pc.openMenu()) break;  // it takes the clicks and keys meanwhile
      // The close box first, then Esc.
      auto info = pc.window(dialog);
      if (info && (info->style & WS_SYSMENU)) pc.user().closeBox(dialog);
      if (ScreenState(pc) == before && pc.foreground() == dialog) pc.user().key("escape");
      if (ScreenState(pc) != before) {
        changed = true;
        break;
      }
    }
    if (!changed && ScreenState(pc) == before) return "neither Esc nor a close box can end what is open";
  }
  return "boxes, dialogs or menus are still open after Esc or the close box on each of them, 200 times";
}

void EndCopy(Desktop& pc, const App& copy, bool machineOff, const std::function<void()>& closeEverything) {
  for (int attempt = 0; attempt < 3 && !copy.ended(); ++attempt) {
    HWND main = MainWindowOf(pc, copy);
    if (main == nullptr) {  // still starting, with a box up: it ends once the box is answered
      closeEverything();
      continue;
    }
    if (machineOff) {
      pc.post(main, WM_QUIT);  // the machine goes off: the copy's loop ends where it is
      if (!copy.ended()) closeEverything();
      continue;
    }
    closeEverything();
    if (copy.ended()) break;
    if (pc.tray().iconOf(copy)) {
      pc.tray().rightClick(copy);
      if (pc.openMenu()) pc.user().pick("Exit Program");
    } else {
      pc.post(main, WM_COMMAND, ExitProgramCommand);
    }
  }
}

// ---- Player ----

Player::Player(Desktop& desktop) : pc(desktop), tracer(desktop) { AddMachineFiles(pc); }

std::vector<const App*> Player::Copies() const {
  std::vector<const App*> all;
  for (const App& copy : copies) all.push_back(&copy);
  return all;
}

std::string Player::Line(const std::string& line) {
  if (line.empty() || line[0] == '#') return "";
  if (StartsWith(line, "expect")) {
    traced += "== " + line + "\n";
    return "";
  }
  bool setUp = StartsWith(line, "hold ") || StartsWith(line, "time ") ||
               StartsWith(line, "machine ") || StartsWith(line, "store ");
  if (setUp) return copies.empty() ? SetUp(line) : "a set-up line after the first start: " + line;
  if (copies.empty() && !StartsWith(line, "start ") && line != "start") {
    return "a step before the first start: " + line;
  }
  std::string error = Step(line);
  if (error.empty()) traced += tracer.After(line, Copies(), primary());
  return error;
}

std::string Player::SetUp(const std::string& line) {
  std::string word, rest;
  Split(line, 1, word, rest);
  if (StartsWith(line, "hold ")) {
    if (word.size() != 1 || word[0] < 'A' || word[0] > 'Z' || !rest.empty()) return "bad hold: " + line;
    pc.holdHotkey(MOD_ALT | MOD_CONTROL, static_cast<UINT>(word[0]));
  } else if (StartsWith(line, "time ")) {
    int hour = 0, minute = 0, second = 0;
    char end = 0;
    if (std::sscanf(word.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3 || hour > 23 ||
        minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
      return "bad time: " + line;
    }
    pc.clock().setLocalTime(hour, minute, second);
  } else if (StartsWith(line, "machine ")) {
    if (!SetUpMachine(pc, word, rest, others)) return "unknown machine set-up: " + line;
  } else {
    std::string type, data;
    if (!Split(line, 2, type, data)) return "bad store: " + line;
    std::vector<std::uint8_t> bytes;
    DWORD kind = REG_SZ;
    if (type == "sz") {
      std::optional<std::string> text = Unescape(data);
      if (!text) return "bad text: " + line;
      bytes.assign(text->begin(), text->end());
      bytes.push_back(0);
    } else if (type == "dword") {
      std::optional<long> number = Number(data);
      if (!number) return "bad number: " + line;
      kind = REG_DWORD;
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(*number >> shift));
    } else if (type == "type") {
      std::string typeNumber, hex;
      Split(data, 0, typeNumber, hex);
      std::optional<long> number = Number(typeNumber);
      std::optional<std::vector<std::uint8_t>> raw = FromHex(hex);
      if (!number || *number > 7 || !raw) return "bad value: " + line;
      kind = static_cast<DWORD>(*number);
      bytes = *raw;
    } else {
      return "bad store: " + line;
    }
    pc.registry().set(HKEY_LOCAL_MACHINE, ProgramKey, word, kind, bytes);
  }
  return "";
}

void Player::TrayNotify(std::initializer_list<UINT> messages) {
  for (UINT message : messages) {
    if (!PrimaryRunning() || !pc.tray().iconOf(*primary())) return;
    pc.tray().notify(*primary(), message);
  }
}

// The control `id` of the dialog in front, when the user can reach it (of that class, if given).
HWND Player::UsableControl(int id, const char* className) {
  HWND dialog = FrontDialog(pc, Copies());
  if (dialog == nullptr) return nullptr;
  std::optional<winsim::ControlInfo> control = pc.dialogs().control(dialog, id);
  if (!control || !control->enabled || !control->visible) return nullptr;
  if (className != nullptr && control->className != className) return nullptr;
  return dialog;
}

void Player::BoxAnswer(const std::string& answer) {
  std::optional<winsim::Box> box = pc.openBox();
  if (!box || pc.openMenu()) return;
  const std::pair<const char*, int> buttons[] = {{"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}, {"cancel", IDCANCEL}};
  for (const auto& [name, button] : buttons) {
    if (answer != name) continue;
    auto control = pc.dialogs().control(box->window, button);
    if (control && control->enabled && control->visible) pc.user().answer(button);
    return;
  }
  if (answer == "escape") {
    if (pc.foreground() == box->window) pc.user().key("escape");
  } else if (auto info = pc.window(box->window); info && (info->style & WS_SYSMENU)) {
    pc.user().closeBox(box->window);
  }
}

void Player::EndSession(bool yes, bool othersFirst, int seconds) {
  if (!PrimaryRunning()) return;
  const App& copy = *primary();
  HWND main = MainWindowOf(pc, copy);
  if (main == nullptr) return;
  bool ending = pc.send(main, WM_QUERYENDSESSION, 0, 0) != FALSE && yes;
  if (copy.ended() || MainWindowOf(pc, copy) != main) return;
  if (ending && othersFirst) EndOtherPrograms(pc, others);
  pc.send(main, WM_ENDSESSION, ending ? TRUE : FALSE, 0);
  if (!ending) return;
  if (!othersFirst) EndOtherPrograms(pc, others);
  pc.clock().advance(std::chrono::seconds(seconds));
}

std::string Player::OtherProgram(const std::string& rest) {
  std::string which, action;
  Split(rest, 0, which, action);
  if (which == "start") {
    std::optional<std::string> title = Unescape(action);
    if (!title) return "bad text";
    StartOtherProgram(pc, *title, others);
    return "";
  }
  std::optional<long> index = Number(which);
  if (!index) return "bad program number";
  std::string verb, text;
  Split(action, 0, verb, text);
  std::optional<std::string> title = Unescape(text);
  if (!title) return "bad text";
  const char* const verbs[] = {"title", "hide", "show", "close", "end", "crash"};
  if (std::find(std::begin(verbs), std::end(verbs), verb) == std::end(verbs)) return "unknown program step";
  if (static_cast<std::size_t>(*index) >= others.size() || others[*index].ended()) return "";
  winsim::SimApp& app = others[*index];
  HWND window = app.window(0);
  if (verb == "title") {
    pc.apps().setTitle(window, *title);
  } else if (verb == "hide" || verb == "show") {
    pc.apps().show(window, verb == "show");
  } else if (verb == "close") {
    pc.post(window, WM_CLOSE);
  } else if (verb == "end") {
    pc.apps().end(app, 0);
  } else if (verb == "crash") {
    pc.apps().end(app, 0xC0000005);
  } else {
    return "unknown program step";
  }
  return "";
}

std::string Player::Step(const std::string& line) {
  std::string rest;
  auto text = [&](const std::string& escaped) { return Unescape(escaped); };
  // The open menu's loop holds the mouse and takes a press on the icon: it closes the menu, and
  // the icon is pressed once it has closed, as the fuzzer's own "menu dismiss" line before it says.
  if (StartsWith(line, "tray ") && pc.openMenu()) pc.user().dismissMenu();
  if (line == "start" || StartsWith(line, "start ")) {
    std::optional<std::string> command = text(line.size() > 6 ? line.substr(6) : "");
    if (!command) return "bad text";
    copies.push_back(pc.start(*command));
    if (restarted || copies.size() == 1) primaryCopy = copies.size() - 1;
    restarted = false;
  } else if (line == "tray press" || line == "tray shift press") {
    pc.user().holdShift(line == "tray shift press");
    TrayNotify({WM_LBUTTONDOWN, WM_LBUTTONUP});
    pc.user().holdShift(false);
  } else if (line == "tray double click") {
    TrayNotify({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
  } else if (line == "tray right press") {
    TrayNotify({WM_RBUTTONDOWN, WM_RBUTTONUP});
  } else if (StartsWith(line, "menu pick ")) {
    std::optional<std::string> item = text(line.substr(10));
    if (!item) return "bad text";
    if (pc.openMenu()) pc.user().pick(*item);
  } else if (StartsWith(line, "menu key ")) {
    if (line.size() != 10) return "bad letter";
    if (pc.openMenu()) pc.user().key(line.substr(9));
  } else if (line == "menu dismiss") {
    if (pc.openMenu()) pc.user().dismissMenu();
  } else if (StartsWith(line, "letter ")) {
    std::optional<std::string> letter = text(line.substr(7));
    if (!letter || letter->size() != 1) return "bad letter";
    if (PrimaryRunning() && !primary()->windows().empty()) pc.user().typeChar(*primary(), (*letter)[0]);
  } else if (StartsWith(line, "hotkey ")) {
    std::string chord = line.substr(7);
    UINT modifiers = 0;
    for (std::size_t plus; (plus = chord.find('+')) != std::string::npos; chord.erase(0, plus + 1)) {
      std::string name = chord.substr(0, plus);
      modifiers |= name == "ctrl" ? MOD_CONTROL : name == "alt" ? MOD_ALT : name == "shift" ? MOD_SHIFT : 0u;
    }
    UINT key = chord.size() == 1 ? static_cast<unsigned char>(chord[0]) : 0;
    if (chord.size() == 4 && StartsWith(chord, "0x")) {
      std::optional<std::vector<std::uint8_t>> code = FromHex(chord.substr(2));
      if (code) key = (*code)[0];
    }
    if (key == 0) return "bad hotkey";
    pc.user().pressHotkey(modifiers, key);
  } else if (StartsWith(line, "box ")) {
    BoxAnswer(line.substr(4));
  } else if (StartsWith(line, "click ")) {
    std::optional<int> id = Id(line.substr(6));
    if (!id) return "bad id";
    if (HWND dialog = UsableControl(*id, nullptr)) pc.user().click(dialog, *id);
  } else if (StartsWith(line, "fill ") || StartsWith(line, "type ")) {
    std::string idWord, typed;
    Split(line, 1, idWord, typed);
    std::optional<int> id = Id(idWord);
    std::optional<std::string> given = text(typed);
    if (!id || !given) return "bad id or text";
    HWND dialog = UsableControl(*id, "Edit");
    if (dialog == nullptr) return "";
    CloseListOver(pc, Copies(), dialog, *id);
    if (StartsWith(line, "fill ")) {
      pc.user().fill(dialog, *id, *given);
    } else {
      pc.user().click(dialog, *id);
      pc.user().key("end");
      pc.user().type(*given);
    }
  } else if (StartsWith(line, "key ")) {
    const char* const keys[] = {"enter", "ctrl+enter", "escape", "tab", "space",
                                "down",  "up",         "home",   "end", "delete"};
    std::string name = line.substr(4);
    if (std::find(std::begin(keys), std::end(keys), name) == std::end(keys)) return "unknown key";
    if (FrontDialog(pc, Copies()) != nullptr) pc.user().key(name);
  } else if (line == "close") {
    HWND dialog = FrontDialog(pc, Copies());
    auto info = dialog != nullptr ? pc.window(dialog) : std::nullopt;
    if (info && (info->style & WS_SYSMENU)) pc.user().closeBox(dialog);
  } else if (StartsWith(line, "file ")) {
    std::optional<std::string> path = text(line.substr(5));
    if (!path) return "bad text";
    HWND dialog = FrontDialog(pc, Copies());
    if (dialog == nullptr || dialog != pc.dialogs().find("Open")) return "";
    if (line == "file cancel") {
      CloseListOver(pc, Copies(), dialog, IDCANCEL);
      pc.user().press("Cancel");
      return "";
    }
    CloseListOver(pc, Copies(), dialog, winsim::file_dialog::NameEdit);
    pc.user().fill(dialog, winsim::file_dialog::NameEdit, *path);
    if (FrontDialog(pc, Copies()) == dialog) pc.user().press("Open");
  } else if (StartsWith(line, "choose ")) {
    bool twice = StartsWith(line, "choose twice ");
    std::string idWord, entry;
    Split(line, twice ? 2 : 1, idWord, entry);
    std::optional<int> id = Id(idWord);
    std::optional<std::string> item = text(entry);
    if (!id || !item) return "bad id or text";
    HWND dialog = UsableControl(*id, "ListBox");
    if (dialog == nullptr) return "";
    std::vector<std::string> items = pc.dialogs().items(dialog, *id);
    if (std::find(items.begin(), items.end(), *item) == items.end()) return "";
    if (twice) {
      pc.user().doubleChoose(dialog, *id, *item);
    } else {
      pc.user().choose(dialog, *id, *item);
    }
  } else if (StartsWith(line, "clock ")) {
    std::optional<long> seconds = Number(line.substr(6));
    if (!seconds) return "bad number";
    pc.clock().advance(std::chrono::seconds(*seconds));
  } else if (StartsWith(line, "post ")) {
    std::optional<int> id = Id(line.substr(5));
    if (!id) return "bad id";
    if (PrimaryRunning()) {
      if (HWND main = MainWindowOf(pc, *primary())) pc.post(main, WM_COMMAND, static_cast<WPARAM>(*id), 0);
    }
  } else if (line == "query end") {
    if (PrimaryRunning()) {
      if (HWND main = MainWindowOf(pc, *primary())) pc.send(main, WM_QUERYENDSESSION, 0, 0);
    }
  } else if (StartsWith(line, "end session ")) {
    std::string answer, order, seconds;
    Split(line, 2, answer, rest);
    Split(rest, 0, order, seconds);
    std::optional<long> after = Number(seconds);
    if ((answer != "yes" && answer != "no") || (order != "others-first" && order != "others-after") || !after) {
      return "bad end session";
    }
    EndSession(answer == "yes", order == "others-first", static_cast<int>(*after));
  } else if (StartsWith(line, "program ")) {
    return OtherProgram(line.substr(8));
  } else if (StartsWith(line, "restart exit-program") || StartsWith(line, "restart machine-off")) {
    std::string way, only;
    Split(line, 1, way, only);
    if (!only.empty() && only != "only") return "bad restart";
    restarted = only.empty();
    if (!PrimaryRunning()) return "";
    EndCopy(pc, *primary(), way == "machine-off", [this] { CloseEverything(pc, Copies(), false); });
  } else if (line == "close everything") {
    std::string stuck = CloseEverything(pc, Copies(), false);
    if (!stuck.empty()) traced += "  # " + stuck + "\n";
  } else {
    return "unknown step";
  }
  return "";
}

}  // namespace replay
