// haltix-replay: carries a session's script (tests/replay/FORMAT.md) out on the real Haltix95.exe with
// real input, and prints the trace after each step.
//
//   haltix-replay SCRIPT EXE HELPERS_DIR RELAY_TRACE
//
// SCRIPT, EXE (the program, where the session has it), HELPERS_DIR (the folder with haltix-driver.exe,
// testapp.exe and quick.exe) and RELAY_TRACE are Windows paths. The replayer runs under Wine's relay
// trace ("+timestamp,+pid,+relay", written to RELAY_TRACE, restricted by RelayInclude); the copies of
// the program it starts trace into the same file. What cannot be read from outside the program is
// read from there, from the calls of the copies' own code: the exits performed, the icon's operations
// (and the icons loaded, to name an icon handle), the hotkey (the last RegisterHotKey that succeeded,
// until an UnregisterHotKey that succeeded), and the popup menus' check marks and greying (Wine reads
// no other process's menus: the items come from the program's menu resource). The rest is read as
// another program reads it: the windows through EnumWindows and messages, the notify-icon record
// through ReadProcessMemory, the settings key through RegEnumValue.
//
// Clicks, keys and menu letters go through SendInput, Shift for a Shift press through xdotool. The
// icon is clicked where Wine's notification area shows it (the right end of the taskbar), so the
// press reaches the program as the shell's notification. A step that cannot be carried out is traced
// with "  # cannot: REASON".

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "replay_resource_names.h"

namespace {

constexpr UINT kSendTimeoutMs = 3000;
constexpr DWORD kLongestCallMs = 60000;  // the longest a step waits for a traced call to return
constexpr const char* kSettingsKey = "SOFTWARE\\Velmora\\Haltix95";
// Where the one icon lies on the 800x600 desktop: the right end of the taskbar.
constexpr int kIconX = 790, kIconY = 590;
constexpr int kExitProgramCommand = 130;
// How much later than the script's time a wait ends (see AdvanceScriptClock).
constexpr long kClockMarginMs = 250;

// ---- texts ----

// A text as the script and the trace write it: C escapes for what is not plain ASCII.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    if (next == 'n') out += '\n';
    else if (next == 'r') out += '\r';
    else if (next == 't') out += '\t';
    else if (next == 'x' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += next;
    }
  }
  return out;
}

// A script line: its first N words and the text after them.
struct Line {
  std::vector<std::string> words;
  std::string raw;
  std::string Word(std::size_t i) const { return i < words.size() ? words[i] : ""; }
  // The text after the first N words, unescaped.
  std::string TextAfter(std::size_t n) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n && at != std::string::npos; ++i) {
      at = raw.find(' ', at);
      if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? "" : Unescaped(raw.substr(at));
  }
};

Line Split(const std::string& raw) {
  Line line;
  line.raw = raw;
  std::size_t start = 0;
  while (start <= raw.size()) {
    std::size_t end = raw.find(' ', start);
    if (end == std::string::npos) end = raw.size();
    line.words.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return line;
}

// An id as a script writes it: a number, a name of the program's resource header, or a box's button.
int IdNamed(const std::string& word) {
  const struct { const char* name; int value; } boxIds[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO}};
  for (const auto& entry : boxIds)
    if (word == entry.name) return entry.value;
  for (const ReplayResourceName& entry : ReplayResourceNames)
    if (word == entry.name) return entry.value;
  return static_cast<int>(std::strtol(word.c_str(), nullptr, 0));
}

std::string ClassName(HWND window) {
  char buffer[256] = {};
  GetClassNameA(window, buffer, sizeof buffer);
  return buffer;
}

std::string WindowText(HWND window) {
  char buffer[4096] = {};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &length))
    return GetWindowTextA(window, buffer, sizeof buffer) > 0 ? buffer : "";
  return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// Every top-level window, front first.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// ---- input ----

bool Send(std::vector<INPUT> input) {
  if (input.empty()) return true;
  return SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)) == input.size();
}

INPUT KeyEvent(WORD key, bool up) {
  INPUT event = {};
  event.type = INPUT_KEYBOARD;
  event.ki.wVk = key;
  event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return event;
}

WORD NamedKey(const std::string& part) {
  const struct { const char* name; WORD key; } named[] = {
      {"ctrl", VK_CONTROL}, {"alt", VK_MENU},  {"shift", VK_SHIFT}, {"escape", VK_ESCAPE}, {"enter", VK_RETURN},
      {"tab", VK_TAB},      {"space", VK_SPACE}, {"home", VK_HOME}, {"end", VK_END},       {"up", VK_UP},
      {"down", VK_DOWN},    {"left", VK_LEFT}, {"right", VK_RIGHT}, {"backspace", VK_BACK},
      {"delete", VK_DELETE}};
  for (const auto& entry : named)
    if (part == entry.name) return entry.key;
  if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0])))
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(part[0])));
  return 0;
}

// A chord such as ctrl+alt+q: every key down in order, then up in reverse.
bool PressChord(const std::string& chord) {
  std::vector<WORD> keys;
  for (std::size_t start = 0; start <= chord.size();) {
    std::size_t end = chord.find('+', start);
    if (end == std::string::npos) end = chord.size();
    WORD key = NamedKey(chord.substr(start, end - start));
    if (key == 0) return false;
    keys.push_back(key);
    start = end + 1;
  }
  std::vector<INPUT> input;
  for (WORD key : keys) input.push_back(KeyEvent(key, false));
  for (std::size_t i = keys.size(); i-- > 0;) input.push_back(KeyEvent(keys[i], true));
  return Send(input);
}

// The strokes that type one character: its key with the shifts the layout needs; a character that no
// key gives goes as that character itself (its code page 1252 meaning).
void AppendCharacter(std::vector<INPUT>& input, char character) {
  SHORT scan = VkKeyScanA(character);
  if (scan == -1) {
    wchar_t wide = 0;
    MultiByteToWideChar(CP_ACP, 0, &character, 1, &wide, 1);
    INPUT event = {};
    event.type = INPUT_KEYBOARD;
    event.ki.wScan = wide;
    event.ki.dwFlags = KEYEVENTF_UNICODE;
    input.push_back(event);
    event.ki.dwFlags |= KEYEVENTF_KEYUP;
    input.push_back(event);
    return;
  }
  WORD key = LOBYTE(scan);
  BYTE shifts = HIBYTE(scan);
  const WORD modifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
  for (int i = 0; i < 3; ++i)
    if (shifts & (1 << i)) input.push_back(KeyEvent(modifiers[i], false));
  input.push_back(KeyEvent(key, false));
  input.push_back(KeyEvent(key, true));
  for (int i = 3; i-- > 0;)
    if (shifts & (1 << i)) input.push_back(KeyEvent(modifiers[i], true));
}

INPUT MouseEvent(int x, int y, DWORD buttons) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT event = {};
  event.type = INPUT_MOUSE;
  event.mi.dx = static_cast<LONG>((x * 65536LL + width - 1) / width);
  event.mi.dy = static_cast<LONG>((y * 65536LL + height - 1) / height);
  event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  return event;
}

// Where and when the last click came: a click near it within the double-click time would make the
// two one double click, which two steps of a script are not.
POINT lastClick = {-100, -100};
DWORD lastClickTime = 0;

void ClickPoint(int x, int y, int clicks, bool right) {
  const DWORD apart = GetDoubleClickTime() + 100;
  if (std::abs(x - lastClick.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
      std::abs(y - lastClick.y) <= GetSystemMetrics(SM_CYDOUBLECLK) && GetTickCount() - lastClickTime < apart)
    Sleep(apart - (GetTickCount() - lastClickTime));
  Send({MouseEvent(x, y, 0)});
  Sleep(100);
  for (int i = 0; i < clicks; ++i) {
    Send({MouseEvent(x, y, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
          MouseEvent(x, y, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)});
    Sleep(50);
  }
  lastClick = {x, y};
  lastClickTime = GetTickCount();
}

template <typename Check>
bool PollUntil(DWORD timeoutMs, Check check) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (check()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
}

// ---- the relay trace ----

// What the program's copies did that only their calls show.
struct CopyCalls {
  std::map<std::string, std::string> iconNames;  // icon handle -> resource name
  bool iconShown = false;
  unsigned iconShell = 0;        // how many shell restarts came before the icon's last NIM_ADD
  std::string recordAddress;     // the notify-icon record of the last call the shell took
  unsigned hotkey = 0;           // the letter registered, 0 for none
  std::map<std::string, std::string> pending;  // thread -> the call awaiting its return
  std::map<std::string, std::string> menuNames;  // menu handle -> "Haltix1" / "Haltix2", or PARENT/POS
  std::vector<std::string> menuCalls;  // every CheckMenuItem / EnableMenuItem call, in order
  std::string openedMenu;               // the handle TrackPopupMenuEx was given last
  int callsUnderWay = 0;  // traced calls that have not returned yet, TrackPopupMenuEx's wait for a pick aside
};

class Relay {
 public:
  void Open(const std::string& path) { path_ = path; }
  void Watch(DWORD pid) { copies_[Hex4(pid)]; }
  void SetImage(unsigned long base, unsigned long size) { imageBase_ = base, imageSize_ = size; }

  // Reads what the trace gained since the last read.
  void Update() {
    FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return;
    std::fseek(file, offset_, SEEK_SET);
    char buffer[8192];
    std::string chunk;
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) chunk.append(buffer, got);
    std::fclose(file);
    std::size_t end = chunk.rfind('\n');
    if (end == std::string::npos) return;
    offset_ += static_cast<long>(end + 1);
    std::size_t start = 0;
    while (start <= end) {
      std::size_t stop = chunk.find('\n', start);
      Take(partial_ + chunk.substr(start, stop - start));
      partial_.clear();
      start = stop + 1;
    }
  }

  const std::vector<std::string>& Exits() const { return exits_; }
  // Whether the copy's icon is in the running shell's notification area. Wine's desktop has no
  // "Progman" window and its shell does not end on a shell restart, so the icon stays on Wine's
  // taskbar; on Windows 98 the shell that held it ends, and the copy does not add it to the new
  // one. An icon added after the last shell restart (a new copy) is in the new shell.
  bool IconInShell(const CopyCalls& calls) const { return calls.iconShown && calls.iconShell == shellRestarts_; }
  const CopyCalls* Of(DWORD pid) const {
    auto found = copies_.find(Hex4(pid));
    return found == copies_.end() ? nullptr : &found->second;
  }

 private:
  static std::string Hex4(DWORD pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%04lx", static_cast<unsigned long>(pid));
    return text;
  }

  // The arguments of a call, split at the commas outside quoted strings.
  static std::vector<std::string> Arguments(const std::string& inside) {
    std::vector<std::string> args;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < inside.size(); ++i) {
      char c = inside[i];
      if (c == '"' && (i == 0 || inside[i - 1] != '\\')) quoted = !quoted;
      if (c == ',' && !quoted) {
        args.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    args.push_back(current);
    return args;
  }

  static std::string QuotedPart(const std::string& arg) {
    std::size_t open = arg.find('"');
    std::size_t close = arg.rfind('"');
    return open == std::string::npos || close <= open ? "" : arg.substr(open + 1, close - open - 1);
  }

  // "SSSS.mmm:PID:TID:Call dll.Function(args) ret=ADDRESS" and "...:Ret  dll.Function() retval=V ret=ADDRESS".
  void Take(const std::string& line) {
    std::size_t colon1 = line.find(':');
    if (colon1 == std::string::npos) return;
    std::size_t colon2 = line.find(':', colon1 + 1), colon3 = colon2 == std::string::npos ? colon2 : line.find(':', colon2 + 1);
    if (colon3 == std::string::npos) return;
    auto copy = copies_.find(line.substr(colon1 + 1, colon2 - colon1 - 1));
    if (copy == copies_.end()) return;
    std::string thread = line.substr(colon2 + 1, colon3 - colon2 - 1);
    std::string rest = line.substr(colon3 + 1);
    bool call = rest.compare(0, 5, "Call ") == 0, ret = rest.compare(0, 5, "Ret  ") == 0;
    if (!call && !ret) return;
    std::size_t dot = rest.find('.'), paren = rest.find('(');
    if (dot == std::string::npos || paren == std::string::npos || paren < dot) return;
    std::string function = rest.substr(dot + 1, paren - dot - 1);
    std::size_t retAt = rest.rfind(" ret=");
    if (retAt == std::string::npos) return;
    unsigned long returnsTo = std::strtoul(rest.c_str() + retAt + 5, nullptr, 16);
    // Only the program's own calls: those returning into its image.
    if (returnsTo < imageBase_ || returnsTo >= imageBase_ + imageSize_) return;
    CopyCalls& calls = copy->second;
    if (function != "TrackPopupMenuEx") calls.callsUnderWay += call ? 1 : -1;
    if (call) {
      std::size_t close = rest.rfind(')', retAt);
      std::string inside = close == std::string::npos ? "" : rest.substr(paren + 1, close - paren - 1);
      TakeCall(calls, thread, function, Arguments(inside));
    } else {
      std::size_t valueAt = rest.find("retval=");
      std::string value = valueAt == std::string::npos ? "" : rest.substr(valueAt + 7, 8);
      TakeReturn(calls, thread, function, value);
    }
  }

  void TakeCall(CopyCalls& calls, const std::string& thread, const std::string& function,
                const std::vector<std::string>& args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (function == "ExitWindowsEx") {
      unsigned long flags = std::strtoul(arg(0).c_str(), nullptr, 16);
      exits_.push_back((flags & EWX_POWEROFF) ? "poweroff"
                       : (flags & EWX_REBOOT) ? "reboot"
                       : (flags & EWX_SHUTDOWN) ? "shutdown"
                                                : "logoff");
    } else if (function == "WinExec") {
      std::string command = QuotedPart(arg(0));
      if (command.find(",CallExitWindowsExec") != std::string::npos) {
        exits_.push_back("ms-dos");
      } else if (command.find(",CallExitWindows") != std::string::npos) {
        exits_.push_back("restart-windows");
      } else {
        exits_.push_back("restart-shell");
        ++shellRestarts_;
      }
    } else if (function == "SetSystemPowerState") {
      exits_.push_back("standby");
    } else if (function == "PostMessageA") {
      if (arg(1) == "00000112" && arg(2) == "0000f140") exits_.push_back("screensaver");
    } else if (function == "LoadIconA") {
      std::string name = QuotedPart(arg(1));
      calls.pending[thread] = "LoadIconA " + (name.empty() ? arg(1) : name);
    } else if (function == "Shell_NotifyIconA") {
      calls.pending[thread] = "Shell_NotifyIconA " + arg(0) + " " + arg(1);
    } else if (function == "RegisterHotKey") {
      calls.pending[thread] = "RegisterHotKey " + arg(3);
    } else if (function == "UnregisterHotKey") {
      calls.pending[thread] = "UnregisterHotKey";
    } else if (function == "LoadMenuA") {
      calls.pending[thread] = "LoadMenuA " + QuotedPart(arg(1));
    } else if (function == "GetSubMenu") {
      calls.pending[thread] = "GetSubMenu " + arg(0) + " " + arg(1);
    } else if (function == "CheckMenuItem" || function == "EnableMenuItem") {
      calls.menuCalls.push_back(function + " " + arg(0) + " " + arg(1) + " " + arg(2));
    } else if (function == "TrackPopupMenuEx") {
      calls.openedMenu = arg(0);
    }
  }

  void TakeReturn(CopyCalls& calls, const std::string& thread, const std::string& function, const std::string& value) {
    auto pending = calls.pending.find(thread);
    if (pending == calls.pending.end()) return;
    Line what = Split(pending->second);
    calls.pending.erase(pending);
    if (what.Word(0) != function) return;
    bool succeeded = std::strtoul(value.c_str(), nullptr, 16) != 0;
    if (function == "LoadIconA") {
      calls.iconNames[value] = what.Word(1);
    } else if (function == "Shell_NotifyIconA" && succeeded) {
      unsigned long operation = std::strtoul(what.Word(1).c_str(), nullptr, 16);
      calls.iconShown = operation != NIM_DELETE;
      if (operation == NIM_ADD) calls.iconShell = shellRestarts_;
      calls.recordAddress = what.Word(2);
    } else if (function == "RegisterHotKey" && succeeded) {
      calls.hotkey = static_cast<unsigned>(std::strtoul(what.Word(1).c_str(), nullptr, 16));
    } else if (function == "UnregisterHotKey" && succeeded) {
      calls.hotkey = 0;
    } else if (function == "LoadMenuA") {
      calls.menuNames[value] = what.Word(1);
    } else if (function == "GetSubMenu") {
      auto parent = calls.menuNames.find(what.Word(1));
      if (parent != calls.menuNames.end())
        calls.menuNames[value] = parent->second + "/" + std::to_string(std::strtoul(what.Word(2).c_str(), nullptr, 16));
    }
  }

  std::string path_;
  long offset_ = 0;
  std::string partial_;
  unsigned long imageBase_ = 0x400000, imageSize_ = 0x100000;
  std::map<std::string, CopyCalls> copies_;
  std::vector<std::string> exits_;
  unsigned shellRestarts_ = 0;
};

// ---- the session ----

struct Copy {
  PROCESS_INFORMATION process = {};
  bool Running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
};

struct Other {
  PROCESS_INFORMATION process = {};
  HWND window = nullptr;
  bool Running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
};

// The first 88 bytes of the notify-icon record: what Windows 95's shell reads.
struct NotifyIconRecord95 {
  DWORD cbSize, hWnd, uID, uFlags, uCallbackMessage, hIcon;
  char szTip[64];
};

class Replayer {
 public:
  Replayer(const std::string& exe, const std::string& helpers, const std::string& relayPath)
      : build_(helpers), exe_(exe) {
    relay_.Open(relayPath);
    ReadImageBounds();
    resources_ = LoadLibraryExA(exe_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }

  int Run(const std::string& scriptPath) {
    FILE* script = std::fopen(scriptPath.c_str(), "rb");
    if (script == nullptr) {
      std::printf("# cannot: no script %s\n", scriptPath.c_str());
      return 2;
    }
    std::vector<std::string> lines;
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, script)) {
      std::string line = buffer;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    std::fclose(script);
    AddMachineFiles();
    bool started = false;
    for (const std::string& raw : lines) {
      if (raw.empty() || raw[0] == '#') continue;
      Line line = Split(raw);
      if (line.Word(0) == "expect") {
        std::printf("== %s\n", raw.c_str());
        continue;
      }
      if (!started && SetUp(line)) continue;
      started = true;
      std::printf("== %s\n", raw.c_str());
      if (!scriptClockStarted_) StartScriptClock();
      // A step that acts may arm the program's timers: the waits after it keep to the time it began.
      const long began = RealMs();
      if (!WaitsOnly(line)) behindMs_ = began - scriptMs_;
      // A step other than a menu's or a letter finds no menu open: it closes first. A press on the
      // icon too: the menu's loop would take it.
      if (line.Word(0) != "menu" && line.Word(0) != "letter" && OpenMenuWindow()) {
        DismissMenu();
        Settle();
      }
      std::vector<HWND> dialogsBefore = VisibleDialogs();
      std::string cannot = Step(line);
      if (!cannot.empty()) std::printf("  # cannot: %s\n", cannot.c_str());
      Settle();
      ActivateAsWindows98AfterClose(dialogsBefore);
      // Where the step lay on the real clock (GetTickCount, as the relay trace's time stamps), and
      // how far the state read lags behind the script's time.
      const long read = RealMs();
      std::printf("  # real time: began %ld ms, read %ld ms (tick %lu); the script's %ld ms; %ld ms behind\n", began,
                  read, static_cast<unsigned long>(scriptClockStart_ + read), scriptMs_, read - scriptMs_);
      PrintState();
      if (SessionOver()) break;
    }
    for (Other& other : others_)
      if (other.Running()) TerminateProcess(other.process.hProcess, 0);
    for (Copy& copy : copies_)
      if (copy.Running()) TerminateProcess(copy.process.hProcess, 0);
    for (PROCESS_INFORMATION& holder : holders_) TerminateProcess(holder.hProcess, 0);
    return 0;
  }

 private:
  // ---- set-up lines ----

  // The files every machine has: four programs that end on their own 1.5 s after they start, and
  // a document that the fourth one opens.
  void AddMachineFiles() {
    std::string quick = build_ + "\\quick.exe";
    CreateDirectoryA("C:\\TOOLS", nullptr);
    CreateDirectoryA("C:\\Program Files", nullptr);
    CreateDirectoryA("C:\\Program Files\\Tool", nullptr);
    CreateDirectoryA("C:\\DOCS", nullptr);
    for (const char* path : {"C:\\TOOLS\\TOOL.EXE", "C:\\Program Files\\Tool\\tool.exe", "C:\\Program.exe",
                             "C:\\TOOLS\\VIEW.EXE"})
      CopyFileA(quick.c_str(), path, FALSE);
    if (FILE* document = std::fopen("C:\\DOCS\\README.TXT", "wb")) {
      std::fputs("Read me.\r\n", document);
      std::fclose(document);
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ".txt", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("txtfile"), 8);
      RegCloseKey(key);
    }
    const char command[] = "C:\\TOOLS\\VIEW.EXE %1";
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof command);
      RegCloseKey(key);
    }
  }

  bool SetUp(const Line& line) {
    const std::string& what = line.Word(0);
    if (what == "time") {
      // Wine's clock cannot be set: the replay runs at its own time of day, and the clock times the
      // script gives move by as much as that is ahead of the script's (see the README). The replay
      // starts on a whole second, so that the lead is whole seconds and a clock time moved by it
      // falls on the same second of the program's clock as the script's.
      StartScriptClock();
      int h = 0, m = 0, sec = 0;
      if (std::sscanf(line.Word(1).c_str(), "%d:%d:%d", &h, &m, &sec) == 3) clockLead_ = NowSeconds() - (h * 3600 + m * 60 + sec);
      return true;
    }
    if (what == "hold") {
      std::string command = "\"" + build_ + "\\haltix-driver.exe\" hold-hotkey " + line.Word(1) + " 3600000";
      PROCESS_INFORMATION process = {};
      if (Start(command, process, true)) {
        holders_.push_back(process);
        held_.insert(static_cast<unsigned>(std::toupper(static_cast<unsigned char>(line.Word(1)[0]))));
        Sleep(500);
      }
      return true;
    }
    if (what == "store") {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
          ERROR_SUCCESS)
        return true;
      if (line.Word(2) == "type") {
        std::string hex = line.Word(4);
        std::vector<BYTE> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
          bytes.push_back(static_cast<BYTE>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
        // Wine reads a REG_SZ given without a NUL on past its size, up to the next NUL in memory
        // (tests/wine/probes/reg-probe.sh), where Windows 98 stores the size given: a NUL after
        // the bytes keeps what Wine stores to them.
        DWORD size = static_cast<DWORD>(bytes.size());
        bytes.push_back(0);
        RegSetValueExA(key, line.Word(1).c_str(), 0, std::strtoul(line.Word(3).c_str(), nullptr, 10),
                       size == 0 ? nullptr : bytes.data(), size);
      } else if (line.Word(2) == "dword") {
        DWORD value = static_cast<DWORD>(std::strtoul(line.Word(3).c_str(), nullptr, 0));
        RegSetValueExA(key, line.Word(1).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
      } else {
        std::string text = line.TextAfter(3);
        // A stored clock time moves as one the script types.
        if (line.Word(1) == "AtValue" && clockLead_ != 0) {
          std::string moved = ShiftedClock(text, clockLead_);
          if (moved != text) typedClocks_[moved] = text;
          text = moved;
        }
        RegSetValueExA(key, line.Word(1).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
      }
      RegCloseKey(key);
      return true;
    }
    if (what == "machine") return true;  // the runner skips a session that needs a set-up Wine has not
    return false;
  }

  // ---- steps ----

  std::string Step(const Line& line) {
    const std::string& what = line.Word(0);
    if (what == "start") return StartCopy(line.TextAfter(1));
    if (what == "tray") return Tray(line);
    if (what == "menu") return MenuStep(line);
    if (what == "letter") return Letter(line.Word(1));
    if (what == "hotkey") return PressChord(line.Word(1)) ? "" : "unknown key " + line.Word(1);
    if (what == "box") return BoxStep(line.Word(1));
    if (what == "click") return ClickControl(line.Word(1));
    if (what == "fill") return Fill(line.Word(1), ClockField(line.Word(1), line.TextAfter(2)), true);
    if (what == "type") return Fill(line.Word(1), line.TextAfter(2), false);
    if (what == "key") return DialogKey(line.Word(1));
    if (what == "close" && line.Word(1) == "everything") return CloseEverything();
    if (what == "close") return CloseDialog();
    if (what == "file") return FileStep(line);
    if (what == "choose") return Choose(line);
    if (what == "clock") return Clock(line.Word(1));
    if (what == "post") return Post(line.Word(1));
    if (what == "query") return QueryEnd();
    if (what == "end") return EndSession(line);
    if (what == "program") return ProgramStep(line);
    if (what == "restart") return Restart(line.Word(1), line.Word(2) != "only");
    return "no such step";
  }

  // Starts a program; a helper of ours (quiet) gets no standard output, so that what it prints stays
  // out of the trace. `folder` is its current folder (null: the replayer's own).
  bool Start(const std::string& commandLine, PROCESS_INFORMATION& process, bool quiet = false,
             const char* folder = nullptr) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    HANDLE nothing = INVALID_HANDLE_VALUE;
    if (quiet) {
      SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
      nothing = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = startup.hStdOutput = nothing;
      startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, quiet, 0, nullptr, folder, &startup,
                                  &process) != FALSE;
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    return started;
  }

  // Seconds since midnight, local time.
  static int NowSeconds() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  }

  // A clock time as the program reads one (hh:mm, hh:mm:ss or hhmmss) moved by the replay's lead on
  // the script's time of day, written back in the same form; other texts as they are.
  std::string ShiftedClock(const std::string& text, int by) const {
    int h = 0, m = 0, sec = 0;
    char tail = 0;
    std::string form;
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &sec, &tail) == 3 && text.size() == 8) form = "%02d:%02d:%02d";
    else if (std::sscanf(text.c_str(), "%2d:%2d%c", &h, &m, &tail) == 2 && text.size() == 5) form = "%02d:%02d", sec = -1;
    else if (text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      h = std::atoi(text.substr(0, 2).c_str()), m = std::atoi(text.substr(2, 2).c_str()), sec = std::atoi(text.substr(4, 2).c_str());
      form = "%02d%02d%02d";
    }
    if (form.empty() || h > 23 || m > 59 || sec > 59) return text;
    int moved = ((h * 3600 + m * 60 + (sec < 0 ? 0 : sec) + by) % 86400 + 86400) % 86400;
    char out[16];
    if (sec < 0) std::snprintf(out, sizeof out, form.c_str(), moved / 3600, moved / 60 % 60);
    else std::snprintf(out, sizeof out, form.c_str(), moved / 3600, moved / 60 % 60, moved % 60);
    return out;
  }

  // The start line with the clock time of "/a:" moved as ShiftedClock does.
  std::string ShiftedArguments(const std::string& arguments) const {
    if (clockLead_ == 0) return arguments;
    std::string out = arguments;
    for (std::size_t at = 0; (at = out.find(':', at)) != std::string::npos; ++at) {
      if (at < 2 || out[at - 2] != '/' || (out[at - 1] != 'a' && out[at - 1] != 'A')) continue;
      std::size_t end = out.find(' ', at + 1);
      std::string value = out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      out.replace(at + 1, value.size(), ShiftedClock(value, clockLead_));
    }
    return out;
  }

  std::string StartCopy(const std::string& given) {
    std::string arguments = ShiftedArguments(given);
    Copy copy;
    // In its own folder, as a start from its shortcut or from the Explorer has it (and as winsim
    // starts it): the file dialog opens there when the program gives it no folder.
    std::string folder = exe_.substr(0, exe_.rfind('\\'));
    if (!Start(exe_ + " " + arguments, copy.process, false, folder.c_str())) return "the program does not start";
    relay_.Watch(copy.process.dwProcessId);
    copies_.push_back(copy);
    if (nextIsPrimary_ || copies_.size() == 1) primary_ = copies_.size() - 1;
    nextIsPrimary_ = false;
    WaitForInputIdle(copy.process.hProcess, 10000);
    return "";
  }

  Copy* Primary() { return copies_.empty() ? nullptr : &copies_[primary_]; }

  bool Owned(HWND window) {
    DWORD pid = ProcessOf(window);
    for (const Copy& copy : copies_)
      if (copy.process.dwProcessId == pid && copy.Running()) return true;
    return false;
  }

  // The program's top-level windows, front first (visible ones only when asked).
  std::vector<HWND> ProgramWindows(bool visibleOnly, DWORD onlyPid = 0) {
    struct {
      std::vector<HWND> found;
    } search;
    for (HWND window : TopLevelWindows()) {
      if (visibleOnly && !IsWindowVisible(window)) continue;
      if (onlyPid != 0 ? ProcessOf(window) != onlyPid : !Owned(window)) continue;
      if (ClassName(window) == "IME") continue;  // Wine's own hidden window in each program
      search.found.push_back(window);
    }
    return search.found;
  }

  // The program's visible dialogs and boxes.
  std::vector<HWND> VisibleDialogs() {
    std::vector<HWND> dialogs;
    for (HWND window : ProgramWindows(true))
      if (ClassName(window) == "#32770") dialogs.push_back(window);
    return dialogs;
  }

  // When the active window closes, Windows 98 activates its owner only if the user can reach it
  // (visible and enabled), else the next window in front, as Alt+Esc would; a modal dialog's end
  // enables its owner only if the dialog disabled it. The program's dialogs are owned by its hidden
  // main window, which a dialog beneath keeps disabled; Wine's EndDialog enables that window all
  // the same and activates it, hidden as it is, and the dialog beneath loses the focus. After a
  // step that closed one of the program's dialogs and left the foreground to a hidden window of
  // the program, the replay gives the foreground to the window Windows 98 would: the frontmost
  // visible, enabled window that is neither topmost nor a tool window, when it is the program's.
  void ActivateAsWindows98AfterClose(const std::vector<HWND>& dialogsBefore) {
    if (!LeftToAHiddenWindow(dialogsBefore)) return;
    for (HWND window : TopLevelWindows()) {
      LONG extended = GetWindowLongA(window, GWL_EXSTYLE);
      if (!IsWindowVisible(window) || !IsWindowEnabled(window) || (extended & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)))
        continue;
      if (!Owned(window)) return;
      std::printf("  # the foreground went to a hidden window of the program: given to \"%s\"\n",
                  Escaped(WindowText(window)).c_str());
      SetForegroundWindow(window);
      PollUntil(1000, [&] { return GetForegroundWindow() == window; });
      Settle();
      return;
    }
  }

  // Typed text goes as a user types it, one character after another, each taken by the program
  // before the next is sent: a key that closes a box or a dialog (Enter, Esc) has done so before the
  // rest go to what is in front then. When such a key leaves the foreground to a hidden window of
  // the program, the typing goes on in the window Windows 98 activates (see
  // ActivateAsWindows98AfterClose), as a user at Windows 98 would go on typing into it.
  void TypeText(const std::string& text) {
    for (char c : text) {
      std::vector<HWND> dialogsBefore = VisibleDialogs();
      std::vector<INPUT> input;
      AppendCharacter(input, c);
      Send(input);
      Sleep(c == '\r' || c == '\n' || c == '\x1b' || c == '\t' ? 300 : 15);
      WaitUntilInputTaken();
      ActivateAsWindows98AfterClose(dialogsBefore);
      if (LeftToAHiddenWindow(dialogsBefore)) {
        // Windows 98 activated a window of another program (or none): the rest goes there.
        std::printf("  # the rest of the typing goes to the window in front, which is not the program's\n");
        return;
      }
    }
  }

  // A message sent to a thread is handled only when the thread asks for its next message, after it
  // has dispatched the one before: a few sent in turn to each copy's main window return once the
  // copy has handled the key's down, its character and its up.
  void WaitUntilInputTaken() {
    for (const Copy& copy : copies_) {
      HWND main = MainWindow(&copy);
      DWORD_PTR result = 0;
      for (int round = 0; main != nullptr && round < 4; ++round)
        if (!SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result)) break;
    }
  }

  // One of the dialogs that were open has closed and the foreground is a hidden window of the
  // program, as Wine leaves it (see ActivateAsWindows98AfterClose).
  bool LeftToAHiddenWindow(const std::vector<HWND>& dialogsBefore) {
    bool closed = false;
    for (HWND dialog : dialogsBefore) closed = closed || !IsWindow(dialog) || !IsWindowVisible(dialog);
    HWND front = GetForegroundWindow();
    return closed && front != nullptr && Owned(front) && !IsWindowVisible(front) && !OpenMenuWindow();
  }

  HWND MainWindow(const Copy* copy) {
    if (copy == nullptr || !copy->Running()) return nullptr;
    for (HWND window : ProgramWindows(false, copy->process.dwProcessId))
      if (ClassName(window) == "Haltix95") return window;
    return nullptr;
  }

  // A combo box's dropped list: it holds the mouse, and the next click anywhere only closes it.
  HWND DroppedList() {
    for (HWND window : ProgramWindows(true))
      if (ClassName(window) == "ComboLBox") return window;
    return nullptr;
  }

  // Before a field is filled (file, fill, type): with a list down the user's first click on the
  // field only closes the list, so they click it once more; this is that first click.
  void CloseListOver(HWND dialog, HWND field) {
    if (DroppedList() == nullptr) return;
    ClickOn(dialog, field);
    PollUntil(2000, [&] { return DroppedList() == nullptr; });
  }

  HWND OpenMenuWindow() {
    for (HWND window : ProgramWindows(true))
      if (ClassName(window) == "#32768") return window;
    return nullptr;
  }

  static bool OnlyBoxControls(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      std::string kind = ClassName(child);
      if (kind == "Static") continue;
      LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
      int id = GetDlgCtrlID(child);
      if (kind != "Button" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) || id < IDOK || id > 11) return false;
    }
    return true;
  }

  // The program's box in front, or null.
  HWND FrontBox() {
    for (HWND window : ProgramWindows(true))
      if (ClassName(window) == "#32770" && OnlyBoxControls(window)) return window;
    return nullptr;
  }

  // The program's dialog in front (not a box, and no menu or box open), or null.
  HWND FrontDialog() {
    if (OpenMenuWindow() || FrontBox()) return nullptr;
    HWND front = GetForegroundWindow();
    if (front == nullptr || !Owned(front) || ClassName(front) != "#32770" || !IsWindowEnabled(front) ||
        !IsWindowVisible(front))
      return nullptr;
    return front;
  }

  // ---- the icon ----

  std::string Tray(const Line& line) {
    relay_.Update();
    Copy* copy = Primary();
    const CopyCalls* calls = copy ? relay_.Of(copy->process.dwProcessId) : nullptr;
    if (copy == nullptr || !copy->Running() || calls == nullptr || !relay_.IconInShell(*calls)) return "no icon";
    const std::string& how = line.Word(1);
    if (how == "press") {
      ClickPoint(kIconX, kIconY, 1, false);
    } else if (how == "double") {
      ClickPoint(kIconX, kIconY, 2, false);
    } else if (how == "right") {
      ClickPoint(kIconX, kIconY, 1, true);
      menuOpener_ = "Haltix1";
    } else if (how == "shift") {
      // Shift held on the display's own keyboard: Wine takes the modifiers of a click from the X
      // server, which a Shift sent by SendInput does not reach.
      HoldShift(true);
      PollUntil(2000, [] { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; });
      ClickPoint(kIconX, kIconY, 1, false);
      PollUntil(1500, [&] { return OpenMenuWindow() != nullptr || FrontBox() != nullptr; });
      HoldShift(false);
      menuOpener_ = "Haltix2";
    } else {
      return "no such tray action";
    }
    return "";
  }

  // Presses or releases the left Shift key with xdotool (a Unix program, which Wine runs as one),
  // or by SendInput when that cannot run.
  void HoldShift(bool down) {
    PROCESS_INFORMATION process = {};
    if (Start(std::string("/usr/bin/xdotool ") + (down ? "keydown" : "keyup") + " Shift_L", process, true)) {
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
      return;
    }
    Send({KeyEvent(VK_SHIFT, !down)});
  }

  // ---- menus ----

  static std::string ItemText(HMENU menu, UINT position) {
    char text[256] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
  }

  static std::string WithoutAmpersands(const std::string& text) {
    std::string out;
    for (char c : text)
      if (c != '&') out += c;
    return out;
  }

  static char Mnemonic(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return text[i + 1];
    }
    return '\0';
  }

  // The menu of the resource NAME as the program loaded it: its first popup.
  HMENU ResourceMenu(const std::string& name) {
    HMENU bar = resources_ ? LoadMenuA(resources_, name.c_str()) : nullptr;
    return bar ? GetSubMenu(bar, 0) : nullptr;
  }

  // The letters that reach an item of that text, through the popups on the way.
  static bool PathTo(HMENU menu, const std::string& wanted, std::string& letters) {
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
      HMENU sub = GetSubMenu(menu, i);
      std::string text = ItemText(menu, static_cast<UINT>(i));
      letters.push_back(Mnemonic(text));
      if (sub == nullptr && (text == wanted || WithoutAmpersands(text) == WithoutAmpersands(wanted))) return true;
      if (sub != nullptr && PathTo(sub, wanted, letters)) return true;
      letters.pop_back();
    }
    return false;
  }

  static size_t OpenLevels() {
    size_t count = 0;
    for (HWND window : TopLevelWindows())
      if (IsWindowVisible(window) && ClassName(window) == "#32768") ++count;
    return count;
  }

  std::string MenuStep(const Line& line) {
    if (!OpenMenuWindow()) return "no open menu";
    if (line.Word(1) == "dismiss") {
      DismissMenu();
      return "";
    }
    if (line.Word(1) == "key") {
      PressChord(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(line.Word(2)[0])))));
      return "";
    }
    std::string wanted = line.TextAfter(2), letters;
    HMENU menu = ResourceMenu(menuOpener_.empty() ? "Haltix1" : menuOpener_);
    if (menu == nullptr || !PathTo(menu, wanted, letters)) {
      HMENU other = ResourceMenu(menuOpener_ == "Haltix2" ? "Haltix1" : "Haltix2");
      letters.clear();
      if (other == nullptr || !PathTo(other, wanted, letters)) return "no item " + Escaped(wanted) + " in the menus";
    }
    for (char letter : letters) {
      if (letter == '\0') return "an item on the way to " + Escaped(wanted) + " has no letter";
      size_t before = OpenLevels();
      PressChord(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))));
      PollUntil(2000, [&] { return OpenLevels() != before; });
    }
    return "";
  }

  // A click outside the open menu, as the user closes it without a choice.
  void DismissMenu() {
    POINT outside = OutsidePoint();
    ClickPoint(outside.x, outside.y, 1, false);
    PollUntil(2000, [&] { return OpenMenuWindow() == nullptr; });
  }

  // A point of the desktop that no window covers (for a click outside the open menu).
  static POINT OutsidePoint() {
    const POINT candidates[] = {{780, 20}, {20, 560}, {400, 20}, {780, 300}, {20, 300}, {400, 560}};
    HWND desktop = GetDesktopWindow();
    for (POINT point : candidates) {
      HWND under = WindowFromPoint(point);
      if (under == nullptr || under == desktop || GetAncestor(under, GA_ROOT) == desktop ||
          ClassName(GetAncestor(under, GA_ROOT)) == "Progman")
        return point;
    }
    return candidates[0];
  }

  // ---- keys and letters ----

  // The character typed to the copy's first window, its main window, whichever window is in front:
  // the key's press, the character and the release queued to it. A character that no key gives is
  // queued as the character alone.
  std::string Letter(const std::string& letter) {
    if (letter.size() != 1) return "no letter";
    if (OpenMenuWindow()) {
      PressChord(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])))));
      return "";
    }
    HWND main = MainWindow(Primary());
    if (main == nullptr) return "the program has no window";
    SHORT scan = VkKeyScanA(letter[0]);
    if (scan == -1) {
      PostMessageA(main, WM_CHAR, static_cast<unsigned char>(letter[0]), 1);
    } else {
      // The key's press (without a scan code, of which Wine's TranslateMessage makes no character),
      // the character it types with the shifts it needs (a posted key cannot hold Shift down for the
      // copy's thread), and its release.
      PostMessageA(main, WM_KEYDOWN, LOBYTE(scan), 1);
      PostMessageA(main, WM_CHAR, static_cast<unsigned char>(letter[0]), 1);
      PostMessageA(main, WM_KEYUP, LOBYTE(scan), static_cast<LPARAM>(0xC0000001u));
    }
    return "";
  }

  // A key to the window with the keyboard focus, whichever it is.
  // A key goes to the dialog in front only: with a box or a menu open, or another window in front,
  // the step does nothing, as on winsim.
  std::string DialogKey(const std::string& name) {
    if (FrontDialog() == nullptr) return "no dialog in front";
    return PressChord(name == "delete" ? "delete" : name) ? "" : "unknown key " + name;
  }

  // ---- boxes and dialogs ----

  static bool LetsClicksThrough(HWND over, HWND control) {
    if (!over || GetParent(over) != GetParent(control)) return false;
    LONG style = GetWindowLongA(over, GWL_STYLE);
    std::string kind = ClassName(over);
    if (kind == "Button") return (style & BS_TYPEMASK) == BS_GROUPBOX;
    return kind == "Static" && !(style & SS_NOTIFY);
  }

  static std::string ClickOn(HWND dialog, HWND control) {
    if (!IsWindowVisible(control) || !IsWindowEnabled(control) || !IsWindowEnabled(dialog))
      return "the control cannot be clicked (hidden or disabled)";
    RECT area;
    GetWindowRect(control, &area);
    POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    HWND under = WindowFromPoint(centre);
    if (under != control && !IsChild(control, under) && !LetsClicksThrough(under, control))
      return "the control is covered by a window of class " + ClassName(under);
    ClickPoint(centre.x, centre.y, 1, false);
    return "";
  }

  static HWND ControlById(HWND dialog, const std::string& id) {
    unsigned wanted = static_cast<WORD>(IdNamed(id));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (static_cast<WORD>(GetDlgCtrlID(child)) == wanted) return child;
    return nullptr;
  }

  // The close box in a window's caption: the point whose hit test the window answers with HTCLOSE.
  static std::string ClickCloseBox(HWND window) {
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU)) return "the window has no close box";
    RECT rect;
    GetWindowRect(window, &rect);
    int caption = GetSystemMetrics(SM_CYCAPTION);
    for (int dx = 4; dx < 40; dx += 2) {
      for (int dy = 4; dy < caption + 6; dy += 3) {
        POINT point = {rect.right - dx, rect.top + dy};
        DWORD_PTR hit = 0;
        if (SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y), SMTO_ABORTIFHUNG,
                                kSendTimeoutMs, &hit) &&
            hit == HTCLOSE && WindowFromPoint(point) == window) {
          ClickPoint(point.x, point.y, 1, false);
          return "";
        }
      }
    }
    return "no close box found in the caption";
  }

  std::string BoxStep(const std::string& answer) {
    HWND box = FrontBox();
    if (box == nullptr || OpenMenuWindow()) return "no box open";
    if (answer == "escape") {
      if (GetForegroundWindow() != box) return "the box is not in front";
      PressChord("escape");
      return "";
    }
    if (answer == "close") return ClickCloseBox(box);
    const struct { const char* name; int id; } buttons[] = {{"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}, {"cancel", IDCANCEL}};
    for (const auto& button : buttons) {
      if (answer != button.name) continue;
      HWND control = GetDlgItem(box, button.id);
      if (control == nullptr || !IsWindowEnabled(control) || !IsWindowVisible(control))
        return std::string("the box has no button ") + button.name;
      return ClickOn(box, control);
    }
    return "no such answer";
  }

  std::string ClickControl(const std::string& id) {
    HWND dialog = FrontDialog();
    if (dialog == nullptr) return "no dialog in front";
    HWND control = ControlById(dialog, id);
    if (control == nullptr) return "no control " + id;
    return ClickOn(dialog, control);
  }

  // The clock time typed into the Timed Exit dialog's time field, moved as ShiftedClock does.
  std::string ClockField(const std::string& id, const std::string& text) {
    HWND dialog = FrontDialog();
    if (clockLead_ == 0 || dialog == nullptr || IdNamed(id) != IdNamed("IDC_TIMED_AT") ||
        WindowText(dialog) != "Timed Exit Options")
      return text;
    std::string moved = ShiftedClock(text, clockLead_);
    if (moved != text) typedClocks_[moved] = text;
    return moved;
  }

  std::string Fill(const std::string& id, const std::string& text, bool replace) {
    HWND dialog = FrontDialog();
    if (dialog == nullptr) return "no dialog in front";
    HWND control = ControlById(dialog, id);
    if (control == nullptr && IdNamed(id) == 0x480 && WindowText(dialog) == "Open") control = NameField(dialog);
    if (control == nullptr) return "no control " + id;
    CloseListOver(dialog, control);
    std::string why = ClickOn(dialog, control);
    if (!why.empty()) return why;
    Sleep(100);
    if (replace) {
      PressChord("home");
      PressChord("shift+end");
    } else {
      PressChord("end");
    }
    TypeText(text);
    return "";
  }

  std::string CloseDialog() {
    HWND dialog = FrontDialog();
    if (dialog == nullptr) return "no dialog in front";
    return ClickCloseBox(dialog);
  }

  // The file dialog's name field: edit 1152 as Windows 98 has it, or under Wine the edit inside the
  // combo box 1148 that holds the name in its place (the trace shows that one as Edit 1152).
  static HWND NameField(HWND dialog) {
    HWND name = GetDlgItem(dialog, 0x480);
    if (name != nullptr && IsWindowVisible(name)) return name;
    name = nullptr;
    for (HWND inner = GetDlgItem(dialog, 0x47c); inner && !name; inner = GetWindow(inner, GW_CHILD))
      if (ClassName(inner) == "Edit") name = inner;
    return name;
  }

  // The file dialog: the name typed into its name field (in place of what it held), then Open; or Cancel.
  std::string FileStep(const Line& line) {
    HWND dialog = FrontDialog();
    if (dialog == nullptr || WindowText(dialog) != "Open") return "no file dialog in front";
    if (line.raw == "file cancel") {
      CloseListOver(dialog, GetDlgItem(dialog, IDCANCEL));
      return ClickOn(dialog, GetDlgItem(dialog, IDCANCEL));
    }
    HWND name = NameField(dialog);
    if (name == nullptr) return "the file dialog has no name field";
    CloseListOver(dialog, name);
    std::string why = ClickOn(dialog, name);
    if (!why.empty()) return why;
    Sleep(100);
    PressChord("home");
    PressChord("shift+end");
    TypeText(line.TextAfter(1));
    Sleep(200);
    if (GetForegroundWindow() == dialog) return ClickOn(dialog, GetDlgItem(dialog, IDOK));
    return "";
  }

  std::vector<std::string> ListEntries(HWND list) {
    std::vector<std::string> entries;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &count)) return entries;
    for (DWORD_PTR i = 0; i < count && static_cast<LONG_PTR>(count) > 0; ++i) {
      wchar_t wide[1024] = {};
      char text[2048] = {};
      DWORD_PTR length = 0;
      if (SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length) &&
          length < sizeof wide / sizeof wide[0] &&
          SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                              &length))
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      entries.push_back(text);
    }
    return entries;
  }

  std::string Choose(const Line& line) {
    bool twice = line.Word(1) == "twice";
    std::string id = line.Word(twice ? 2 : 1), wanted = line.TextAfter(twice ? 3 : 2);
    HWND dialog = FrontDialog();
    if (dialog == nullptr) return "no dialog in front";
    HWND list = ControlById(dialog, id);
    if (list == nullptr || ClassName(list) != "ListBox") return "no list " + id;
    std::vector<std::string> entries = ListEntries(list);
    LONG_PTR index = -1;
    for (std::size_t i = 0; i < entries.size() && index < 0; ++i)
      if (entries[i] == wanted) index = static_cast<LONG_PTR>(i);
    if (index < 0) return "no entry " + Escaped(wanted);
    // The entry comes into view first, as the user scrolls to it.
    DWORD_PTR top = 0, height = 0;
    SendMessageTimeoutA(list, LB_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &top);
    SendMessageTimeoutA(list, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &height);
    RECT client;
    GetClientRect(list, &client);
    LONG_PTR rows = height ? client.bottom / static_cast<LONG_PTR>(height) : 0;
    if (height == 0 || rows == 0) return "the list shows no rows";
    if (index < static_cast<LONG_PTR>(top) || index >= static_cast<LONG_PTR>(top) + rows) {
      SendMessageTimeoutA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &top);
      SendMessageTimeoutA(list, LB_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &top);
    }
    POINT point = {client.left + 8, static_cast<LONG>((index - static_cast<LONG_PTR>(top)) * static_cast<LONG_PTR>(height) +
                                                     static_cast<LONG_PTR>(height) / 2)};
    if (point.y < 0 || point.y >= client.bottom) return "the entry is not in view";
    ClientToScreen(list, &point);
    ClickPoint(point.x, point.y, twice ? 2 : 1, false);
    return "";
  }

  // ---- time, messages, the session's end ----

  // The script's clock under a real one. Wine's clock runs during every step (a click waits, the
  // settling after it), which the script's does not: a wait that took N seconds from its own start
  // would add each step's time to the time the program's timers see. So the script's clock (its
  // `clock N` and `end session ... N` seconds) is kept beside the real time since the replay's
  // start, and a wait lasts until the real time is the script's time plus how far the replay was
  // behind it when the last step that acts began (that step may have armed a timer), plus a
  // margin for the program's own lateness: a one-second timer armed while a step's input is being
  // handled, and a timer message that comes only when the program's queue is next read.
  static bool WaitsOnly(const Line& line) { return line.Word(0) == "clock"; }

  // Starts the replay's real clock on the real clock's next whole second.
  void StartScriptClock() {
    SYSTEMTIME at, now;
    GetLocalTime(&at);
    do {
      Sleep(1);
      GetLocalTime(&now);
    } while (now.wSecond == at.wSecond);
    scriptClockStart_ = GetTickCount();
    scriptClockStarted_ = true;
  }

  long RealMs() const { return static_cast<long>(GetTickCount() - scriptClockStart_); }

  // N seconds of the script's clock pass: the real time waits until it has caught up.
  void AdvanceScriptClock(unsigned long seconds) {
    scriptMs_ += static_cast<long>(seconds) * 1000;
    long due = scriptMs_ + behindMs_ + kClockMarginMs;
    while (RealMs() < due) Sleep(static_cast<DWORD>(std::min<long>(due - RealMs(), 50)));
  }

  std::string Clock(const std::string& seconds) {
    AdvanceScriptClock(std::strtoul(seconds.c_str(), nullptr, 10));
    return "";
  }

  std::string Post(const std::string& id) {
    HWND main = MainWindow(Primary());
    if (main == nullptr) return "no main window";
    PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(IdNamed(id))), 0);
    return "";
  }

  std::string QueryEnd() {
    HWND main = MainWindow(Primary());
    if (main == nullptr) return "no main window";
    DWORD_PTR result = 0;
    SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs * 10, &result);
    return "";
  }

  void EndOthers() {
    for (Other& other : others_)
      if (other.Running()) {
        TerminateProcess(other.process.hProcess, 0);
        WaitForSingleObject(other.process.hProcess, 5000);
      }
  }

  // The session's end as the system sends it to the copy's main window: WM_QUERYENDSESSION, then
  // WM_ENDSESSION while the copy and that window remain (TRUE when the copy agreed and the script
  // says yes); the other programs end before or after the copy is told; then N seconds pass.
  std::string EndSession(const Line& line) {
    bool wanted = line.Word(2) == "yes";
    bool othersFirst = line.Word(3) == "others-first";
    unsigned long after = std::strtoul(line.Word(4).c_str(), nullptr, 10);
    Copy* copy = Primary();
    HWND main = MainWindow(copy);
    if (main == nullptr) return "no main window";
    DWORD_PTR agreed = 0;
    if (!SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs * 10, &agreed))
      agreed = FALSE;
    bool ending = agreed != FALSE && wanted;
    if (!copy->Running() || MainWindow(copy) != main) return "";
    if (ending && othersFirst) EndOthers();
    DWORD_PTR result = 0;
    SendMessageTimeoutA(main, WM_ENDSESSION, ending ? TRUE : FALSE, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs * 10, &result);
    if (!ending) return "";
    sessionEnded_ = true;
    if (!othersFirst) EndOthers();
    AdvanceScriptClock(after);
    return "";
  }

  // ---- other programs ----

  std::string ProgramStep(const Line& line) {
    if (line.Word(1) == "start") {
      HWND front = GetForegroundWindow();
      Other other;
      // Where winsim has it: C:\APPS\PROGRAMn.EXE, n its number.
      std::string path = "C:\\APPS\\PROGRAM" + std::to_string(others_.size()) + ".EXE";
      CreateDirectoryA("C:\\APPS", nullptr);
      CopyFileA((build_ + "\\testapp.exe").c_str(), path.c_str(), FALSE);
      std::string command = path + " frame";
      if (!Start(command, other.process, true)) return "testapp does not start";
      PollUntil(5000, [&] {
        other.window = nullptr;
        for (HWND window : TopLevelWindows())
          if (ProcessOf(window) == other.process.dwProcessId && ClassName(window) == "ProgramFrame") other.window = window;
        return other.window != nullptr;
      });
      others_.push_back(other);
      if (other.window == nullptr) return "testapp shows no window";
      SetTitle(other.window, line.TextAfter(2));
      // Windows 98 lets no program that another one, not in front, started take the foreground;
      // Wine does: the program in front gets it back.
      if (front != nullptr && IsWindow(front) && Owned(front)) {
        SetForegroundWindow(front);
        PollUntil(1000, [&] { return GetForegroundWindow() == front; });
      }
      return "";
    }
    std::size_t which = std::strtoul(line.Word(1).c_str(), nullptr, 10);
    if (which >= others_.size()) return "no program " + line.Word(1);
    Other& other = others_[which];
    if (!other.Running()) return "program " + line.Word(1) + " has ended";
    const std::string& what = line.Word(2);
    if (what == "title") SetTitle(other.window, line.TextAfter(3));
    else if (what == "hide") ShowWindowAsync(other.window, SW_HIDE);
    else if (what == "show") ShowWindowAsync(other.window, SW_SHOWNA);
    else if (what == "close") PostMessageA(other.window, WM_CLOSE, 0, 0);
    else if (what == "end" || what == "crash") {
      TerminateProcess(other.process.hProcess, what == "end" ? 0 : 0xC0000005);
      WaitForSingleObject(other.process.hProcess, 5000);
    } else {
      return "no such program step";
    }
    if (what == "close") WaitForSingleObject(other.process.hProcess, 5000);
    return "";
  }

  static void SetTitle(HWND window, const std::string& title) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()), SMTO_ABORTIFHUNG,
                        kSendTimeoutMs, &result);
  }

  // ---- the copy's end and a new copy ----

  // The primary copy ends as the script says; unless the line ends in "only", the next start is
  // its new copy.
  std::string Restart(const std::string& how, bool newCopyFollows) {
    Copy* old = Primary();
    if (old == nullptr) return "no copy";
    for (int attempt = 0; attempt < 3 && old->Running(); ++attempt) {
      HWND main = MainWindow(old);
      if (main == nullptr) {
        CloseEverything();
      } else if (how == "machine-off") {
        PostMessageA(main, WM_QUIT, 0, 0);
        WaitForSingleObject(old->process.hProcess, 3000);
        if (old->Running()) CloseEverything();
      } else {
        CloseEverything();
        if (!old->Running()) break;
        relay_.Update();
        const CopyCalls* calls = relay_.Of(old->process.dwProcessId);
        if (calls != nullptr && relay_.IconInShell(*calls)) {
          ClickPoint(kIconX, kIconY, 1, true);
          menuOpener_ = "Haltix1";
          if (PollUntil(3000, [&] { return OpenMenuWindow() != nullptr; })) MenuStep(Split("menu pick E&xit Program"));
        } else {
          PostMessageA(main, WM_COMMAND, kExitProgramCommand, 0);
        }
      }
      WaitForSingleObject(old->process.hProcess, 5000);
    }
    if (old->Running()) return "the copy did not end";
    nextIsPrimary_ = newCopyFollows;
    sessionEnded_ = false;
    return "";
  }

  // Every box, menu and dialog of the program closed, front first: a menu with Esc, a box answered
  // No (else Cancel, else OK) once, a dialog by its close box or else Esc.
  // The answered boxes that still lie over `box` are dragged to the screen's lower left, as the
  // user does to reach the box beneath.
  static void MoveAnsweredOutOfTheWay(const std::set<HWND>& answered, HWND box) {
    RECT area;
    GetWindowRect(box, &area);
    for (HWND over : answered) {
      RECT its, common;
      if (over == box || !IsWindowVisible(over) || !GetWindowRect(over, &its) || !IntersectRect(&common, &its, &area))
        continue;
      SetWindowPos(over, nullptr, 0, GetSystemMetrics(SM_CYSCREEN) - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  std::string CloseEverything() {
    std::set<HWND> answered;
    for (int round = 0; round < 200; ++round) {
      std::string before = Screen();
      if (OpenMenuWindow()) {
        PressChord("escape");
        Settle();
        if (Screen() != before) continue;
      }
      // A box answered once that is still up waits for a loop above its own to end (a dialog or a
      // box opened meanwhile, which may lie behind it when the answered box is topmost): the
      // frontmost box not answered yet is answered next, the answered ones moved out of its way.
      HWND box = FrontBox();
      HWND unanswered = nullptr;
      for (HWND window : ProgramWindows(true))
        if (!unanswered && ClassName(window) == "#32770" && OnlyBoxControls(window) && !answered.count(window))
          unanswered = window;
      if (unanswered && !OpenMenuWindow()) {
        answered.insert(unanswered);
        int button = GetDlgItem(unanswered, IDNO) ? IDNO : GetDlgItem(unanswered, IDCANCEL) ? IDCANCEL : IDOK;
        MoveAnsweredOutOfTheWay(answered, unanswered);
        ClickOn(unanswered, GetDlgItem(unanswered, button));
        Settle();
        if (Screen() != before) continue;
      }
      std::vector<HWND> open;
      HWND front = GetForegroundWindow();
      for (HWND window : ProgramWindows(true)) {
        if (ClassName(window) != "#32770" || !IsWindowEnabled(window)) continue;
        open.insert(window == front ? open.begin() : open.end(), window);
      }
      if (!box && !OpenMenuWindow() && open.empty()) return "";
      bool changed = false;
      for (HWND dialog : open) {
        if (OpenMenuWindow()) break;
        ClickCloseBox(dialog);
        Settle();
        if (Screen() == before && GetForegroundWindow() == dialog) {
          PressChord("escape");
          Settle();
        }
        if (Screen() != before) {
          changed = true;
          break;
        }
      }
      if (!changed && Screen() == before) return "neither Esc nor a close box ends what is open";
    }
    return "still open after 200 rounds";
  }

  // ---- waiting and the trace ----

  // Until the copies wait for input, none is inside a traced call (WinExec of the exit to MS-DOS
  // takes a while, and the icon goes after it; a program run before an exit is waited for until
  // it ends, a wait that winsim's clock passes within the step), and what the trace shows (the screen, the icon, the
  // key, the exits: a copy may still be on its way out) has stopped changing.
  void Settle() {
    std::string last = State();
    DWORD started = GetTickCount();
    for (int round = 0; round < 30;) {
      for (const Copy& copy : copies_)
        if (copy.Running()) WaitForInputIdle(copy.process.hProcess, 2000);
      Sleep(round == 0 ? 150 : 100);
      std::string now = State();
      bool busy = InsideATracedCall();
      if (now == last && !busy) return;
      last = now;
      // A copy waiting for a program it runs before an exit waits as long as that program runs:
      // those rounds do not count, for up to a minute.
      if (!busy || GetTickCount() - started > kLongestCallMs) ++round;
    }
  }

  bool InsideATracedCall() {
    for (const Copy& copy : copies_) {
      const CopyCalls* calls = copy.Running() ? relay_.Of(copy.process.dwProcessId) : nullptr;
      if (calls != nullptr && calls->callsUnderWay > 0) return true;
    }
    return false;
  }

  // Wine's ExitWindowsEx ends the Wine session with the programs in it: the replay stops after the
  // step that asked for it, as winsim's session stops at its end. When a copy refuses the end (it
  // answers WM_QUERYENDSESSION with FALSE) the copies stay and the session goes on, on both.
  bool SessionOver() {
    std::size_t ending = 0;
    for (const std::string& exit : relay_.Exits())
      if (exit == "shutdown" || exit == "reboot" || exit == "poweroff" || exit == "logoff") ++ending;
    if (ending == endingExitsSeen_) return false;
    endingExitsSeen_ = ending;
    return PollUntil(3000, [&] {
      return std::none_of(copies_.begin(), copies_.end(), [](const Copy& copy) { return copy.Running(); });
    });
  }

  static std::string Marks(HWND control, HWND focus) {
    std::string marks;
    LONG style = GetWindowLongA(control, GWL_STYLE);
    std::string kind = ClassName(control);
    LONG type = style & BS_TYPEMASK;
    if (kind == "Button" && type == BS_DEFPUSHBUTTON) marks += " [default]";
    if (kind == "Button" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                             type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON)) {
      DWORD_PTR state = 0;
      SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state);
      if (state == BST_CHECKED) marks += " [checked]";
    }
    if (!(style & WS_VISIBLE)) marks += " [hidden]";
    if (style & WS_DISABLED) marks += " [disabled]";
    // A control whose own part has the focus (the edit inside a combo box) is the control with it.
    if (focus != nullptr && (control == focus || IsChild(control, focus))) marks += " [focus]";
    return marks;
  }

  static HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
  }

  // The program's visible top-level windows, front first, with their controls.
  std::string Screen() {
    std::string out;
    for (HWND window : ProgramWindows(true)) {
      std::string kind = ClassName(window);
      if (kind == "#32768") {
        out += "  window menu\n" + MenuItems();
        continue;
      }
      out += "  window \"" + Escaped(WindowText(window)) + "\" (" + kind + ")\n";
      HWND focus = FocusOf(window);
      for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = static_cast<WORD>(GetDlgCtrlID(child));
        std::string text = WindowText(child);
        // The time field shows the script's clock time again: the replay moved what it typed.
        if (id == IdNamed("IDC_TIMED_AT") && WindowText(window) == "Timed Exit Options" && typedClocks_.count(text))
          text = typedClocks_[text];
        out += "    " + ClassName(child) + " " + std::to_string(id == 0xFFFF ? -1 : id) + " \"" + Escaped(text) +
               "\"" + Marks(child, focus) + "\n";
      }
    }
    return out;
  }

  // The open popup menu's items. The menu belongs to the program and Wine does not read another
  // process's menus: its items come from the program's menu resource, their check marks and greying
  // from the calls the program made on it before it opened it.
  std::string MenuItems() {
    relay_.Update();
    Copy* copy = Primary();
    const CopyCalls* calls = copy ? relay_.Of(copy->process.dwProcessId) : nullptr;
    if (calls == nullptr) return "";
    auto opened = calls->menuNames.find(calls->openedMenu);
    if (opened == calls->menuNames.end()) return "";
    std::string resource = opened->second.substr(0, opened->second.find('/'));
    HMENU menu = ResourceMenu(resource);
    if (menu == nullptr) return "";
    // The program's calls on its menus, carried out on the copy made here.
    std::map<std::string, HMENU> local;
    for (const auto& named : calls->menuNames) {
      if (named.second.rfind(resource, 0) != 0) continue;
      HMENU at = menu;
      std::string path = named.second.substr(resource.size());
      // "NAME/0" is the popup itself; "NAME/0/K" its K-th popup.
      std::size_t slash = path.find('/', 1);
      while (at && slash != std::string::npos) {
        std::size_t next = path.find('/', slash + 1);
        at = GetSubMenu(at, std::atoi(path.substr(slash + 1, next - slash - 1).c_str()));
        slash = next;
      }
      if (at && !path.empty()) local[named.first] = at;
    }
    for (const std::string& call : calls->menuCalls) {
      Line what = Split(call);
      auto target = local.find(what.Word(1));
      if (target == local.end()) continue;
      UINT item = static_cast<UINT>(std::strtoul(what.Word(2).c_str(), nullptr, 16));
      UINT flags = static_cast<UINT>(std::strtoul(what.Word(3).c_str(), nullptr, 16));
      if (what.Word(0) == "CheckMenuItem") CheckMenuItem(target->second, item, flags);
      else EnableMenuItem(target->second, item, flags);
    }
    std::string out;
    AppendItems(menu, "    ", out);
    return out;
  }

  static void AppendItems(HMENU menu, const std::string& indent, std::string& out) {
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
      UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      if ((state & MF_SEPARATOR) && GetSubMenu(menu, i) == nullptr) {
        out += indent + "----\n";
        continue;
      }
      out += indent + "\"" + Escaped(ItemText(menu, static_cast<UINT>(i))) + "\"";
      if (state & MF_CHECKED) out += " [checked]";
      if (state & (MF_GRAYED | MF_DISABLED)) out += " [greyed]";
      out += "\n";
      if (HMENU sub = GetSubMenu(menu, i)) AppendItems(sub, indent + "  ", out);
    }
  }

  void PrintState() {
    std::printf("%s", State().c_str());
    std::fflush(stdout);
  }

  // What the trace shows after a step (FORMAT.md): the windows, the icon, the hotkey, the key and
  // the exits.
  std::string State() {
    relay_.Update();
    std::string out = Screen();
    Copy* copy = Primary();
    const CopyCalls* calls = copy && copy->Running() ? relay_.Of(copy->process.dwProcessId) : nullptr;
    std::string icon = "none";
    if (calls && calls->iconShown) {
      NotifyIconRecord95 record = {};
      SIZE_T got = 0;
      HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, copy->process.dwProcessId);
      if (process && ReadProcessMemory(process, reinterpret_cast<LPCVOID>(std::strtoul(calls->recordAddress.c_str(), nullptr, 16)),
                                       &record, sizeof record, &got)) {
        record.szTip[63] = '\0';
        char handle[16];
        std::snprintf(handle, sizeof handle, "%08lx", static_cast<unsigned long>(record.hIcon));
        auto name = calls->iconNames.find(handle);
        icon = (name != calls->iconNames.end() ? name->second : std::string("0x") + handle) + " \"" +
               Escaped(record.szTip) + "\"";
      }
      if (process) CloseHandle(process);
    }
    out += "  icon " + icon + "\n";
    std::string hotkeys;
    for (const Copy& running : copies_) {
      const CopyCalls* of = running.Running() ? relay_.Of(running.process.dwProcessId) : nullptr;
      if (of == nullptr || of->hotkey == 0) continue;
      char name[32];
      if ((of->hotkey >= 'A' && of->hotkey <= 'Z') || (of->hotkey >= '0' && of->hotkey <= '9'))
        std::snprintf(name, sizeof name, " ctrl+alt+%c", static_cast<char>(of->hotkey));
      else
        std::snprintf(name, sizeof name, " ctrl+alt+0x%02x", of->hotkey);
      hotkeys += name;
    }
    out += "  hotkey" + (hotkeys.empty() ? std::string(" none") : hotkeys) + "\n";
    out += "  stored " + Stored() + "\n";
    std::string exits;
    for (const std::string& exit : relay_.Exits()) exits += (exits.empty() ? "" : " ") + exit;
    out += "  exits " + (exits.empty() ? std::string("none") : exits) + "\n";
    return out;
  }

  // The program's key: values sorted by their names in upper case, each as FORMAT.md writes it.
  std::string Stored() const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "none";
    std::vector<std::pair<std::string, std::string>> values;
    for (DWORD index = 0;; ++index) {
      char name[256];
      BYTE data[4096] = {};  // zero: what the system reports as data but does not write stays zero
      DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
      if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
      std::string shown;
      const BYTE* nul = std::find(data, data + dataSize, 0);
      if (type == REG_SZ && nul != data + dataSize) {
        std::string text(reinterpret_cast<char*>(data), static_cast<std::size_t>(nul - data));
        if (std::strcmp(name, "AtValue") == 0 && typedClocks_.count(text)) text = typedClocks_.at(text);
        shown = "sz:\"" + Escaped(text) + "\"/" + std::to_string(dataSize);
      } else if (type == REG_DWORD && dataSize == 4) {
        DWORD value;
        std::memcpy(&value, data, 4);
        shown = "dword:" + std::to_string(value);
      } else {
        shown = "type" + std::to_string(type) + ":";
        for (DWORD i = 0; i < dataSize; ++i) {
          char hex[4];
          std::snprintf(hex, sizeof hex, "%02x", data[i]);
          shown += hex;
        }
      }
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      values.emplace_back(upper + '\0' + name, shown);
    }
    RegCloseKey(key);
    if (values.empty()) return "none";
    std::sort(values.begin(), values.end());
    std::string out;
    for (const auto& value : values)
      out += (out.empty() ? "" : " ") + value.first.substr(value.first.find('\0') + 1) + "=" + value.second;
    return out;
  }

  // The program's image in memory, to tell its own calls from Wine's inside its process.
  void ReadImageBounds() {
    FILE* file = std::fopen(exe_.c_str(), "rb");
    if (file == nullptr) return;
    unsigned char header[1024] = {};
    std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (got < 0x40) return;
    DWORD pe = *reinterpret_cast<DWORD*>(header + 0x3c);
    if (pe + 0x58 > got) return;
    unsigned char* optional = header + pe + 24;
    relay_.SetImage(*reinterpret_cast<DWORD*>(optional + 28), *reinterpret_cast<DWORD*>(optional + 56));
  }

  std::string build_, exe_;
  HMODULE resources_ = nullptr;
  Relay relay_;
  std::vector<Copy> copies_;
  std::size_t endingExitsSeen_ = 0;  // the exits that end the session, as SessionOver last counted them
  std::vector<Other> others_;
  std::vector<PROCESS_INFORMATION> holders_;
  std::set<unsigned> held_;
  std::size_t primary_ = 0;
  bool nextIsPrimary_ = false;
  bool sessionEnded_ = false;
  std::string menuOpener_;
  int clockLead_ = 0;     // how far the replay's time of day is ahead of the script's, in seconds
  bool scriptClockStarted_ = false;
  DWORD scriptClockStart_ = 0;  // GetTickCount at the replay's start, a whole second of the clock
  long scriptMs_ = 0;           // the script's clock since then
  long behindMs_ = 0;           // how far the real time was behind the script's when the last step that acts began
  std::map<std::string, std::string> typedClocks_;  // a clock time typed as moved -> as the script gave it
};

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 5) {
    std::fprintf(stderr, "usage: haltix-replay SCRIPT EXE HELPERS_DIR RELAY_TRACE\n");
    return 2;
  }
  Replayer replayer(argv[2], argv[3], argv[4]);
  return replayer.Run(argv[1]);
}
