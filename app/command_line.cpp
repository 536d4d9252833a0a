// The command-line options: presence anywhere in the text, values from the first words.
#include "command_line.h"

#include "app/dispatch.h"
#include "core/error_box.h"
#include "core/exit_types.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "core/timer_values.h"
#include "settings/settings_store.h"
#include "timer/timed_exit.h"
#include "timer/watch.h"

namespace {

// Values are looked for in the first 39 characters, in at most 10 words of at most 12 characters:
// room for a clock time with colons, /a:hh:mm:ss, and one character more, so that a longer time
// is refused as too long instead of being cut into another time. Every other value goes into a
// field of six characters, which even a word of nine fills.
constexpr unsigned WorkingCopyLength = 39;
constexpr unsigned MaxWords = 10;
constexpr unsigned MaxWordLength = 12;
constexpr unsigned HolderSize = MaxWordLength + 1;  // one word

constexpr unsigned WatchTextSize = 64;  // "/p:" takes at most 63 characters of a title

// The word of "/p:TEXT", from "/p" to the next blank. Its text is part of a window title, so
// nothing in it counts as another option or as another option's value.
struct WatchWord {
  const char* start = nullptr;  // null: "/p" does not occur
  const char* end = nullptr;
  char text[WatchTextSize] = {};
};

constinit WatchWord Watch{};

bool InWatchWord(const char* at) { return Watch.start != nullptr && at >= Watch.start && at < Watch.end; }

void FindWatchWord(const char* commandLine) {
  Watch = WatchWord{};
  const char* at = commandLine;
  while (*at != '\0' && !(at[0] == '/' && at[1] == 'p')) ++at;
  if (*at == '\0') return;
  Watch.start = at;
  at += 2;
  if (*at == ':') ++at;
  const char* text = at;
  while (*at != '\0' && *at != ' ') ++at;
  Watch.end = at;
  CopyTextPart(Watch.text, sizeof Watch.text, text, static_cast<unsigned>(at - text));
}

struct ValueHolders {
  char a[HolderSize];
  char h[HolderSize];
  char t[HolderSize];
  char w[HolderSize];
};

// An option is present when its text occurs anywhere outside the "/p" word.
bool Has(const char* commandLine, const char* option) {
  for (const char* at = commandLine; *at != '\0'; ++at) {
    unsigned i = 0;
    while (option[i] != '\0' && at[i] == option[i]) ++i;
    if (option[i] == '\0' && !InWatchWord(at)) return true;
  }
  return false;
}

// The first characters of the command line without the "/p" word: its text is no value, and a
// long one must not take the values' room.
void CopyValueText(const char* commandLine, char (&copy)[WorkingCopyLength + 1]) {
  unsigned length = 0;
  for (const char* at = commandLine; *at != '\0' && length < WorkingCopyLength; ++at) {
    if (!InWatchWord(at)) copy[length++] = *at;
  }
  copy[length] = '\0';
}

// Fills each holder with the last of the first words that contains its option.
void FindValueWords(const char* commandLine, ValueHolders& holders) {
  char copy[WorkingCopyLength + 1];
  CopyValueText(commandLine, copy);
  const char* cursor = copy;
  for (unsigned words = 0; words < MaxWords; ++words) {
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') break;
    unsigned length = 0;
    while (cursor[length] != '\0' && cursor[length] != ' ') ++length;
    char word[MaxWordLength + 1];
    CopyTextPart(word, sizeof word, cursor, length);  // a longer word is cut at 12 characters
    cursor += length;
    if (ContainsText(word, "/a")) CopyText(holders.a, HolderSize, word);
    if (ContainsText(word, "/h")) CopyText(holders.h, HolderSize, word);
    if (ContainsText(word, "/t")) CopyText(holders.t, HolderSize, word);
    if (ContainsText(word, "/w")) CopyText(holders.w, HolderSize, word);
  }
}

// The value of an option in its holder's word: the first run free of '/', ':' and the option's
// letter, after skipping those at the start. Empty when there is none. A clock time ("/a") keeps
// the colons inside it (22:31), which the time is then read by.
void TakeValue(const char* word, char letter, char* value, unsigned size) {
  auto isStop = [letter](char ch) { return ch == '/' || ch == ':' || ch == letter; };
  auto endsValue = [&](char ch) { return isStop(ch) && !(letter == 'a' && ch == ':'); };
  while (*word != '\0' && isStop(*word)) ++word;
  unsigned length = 0;
  while (word[length] != '\0' && !endsValue(word[length])) ++length;
  CopyTextPart(value, size, word, length);
}

// Copies the option's value into `field` when the option is present and its word yields one.
void ApplyValue(const char* commandLine, const char* option, const char* word, char* field,
                unsigned fieldSize) {
  if (!Has(commandLine, option)) return;
  char value[HolderSize];
  TakeValue(word, option[1], value, sizeof value);
  if (value[0] != '\0') CopyText(field, fieldSize, value);
}

// The clock time of "/a", when given, into AtValue as hhmmss. False when what is given is no
// clock time (hhmmss, hh:mm or hh:mm:ss): nothing is armed then, and the start is refused.
bool ApplyClockTime(const char* commandLine, const char* word) {
  if (!Has(commandLine, "/a")) return true;
  char value[HolderSize];
  TakeValue(word, 'a', value, sizeof value);
  return value[0] == '\0' || ReadClockTime(value);
}

// The hotkey letter. "/h:h" would yield nothing by the value rule, so it is taken as the letter H.
void ApplyHotkeyValue(const char* commandLine, const char* word) {
  if (!Has(commandLine, "/h")) return;
  char value[HolderSize];
  TakeValue(word, 'h', value, sizeof value);
  if (value[0] == '\0' && ContainsText(word, "/h:h")) CopyText(value, sizeof value, "h");
  if (value[0] != '\0') CopyText(SettingsRecord.HotKey, HotKeySize, value);
}

int CountExitTypeOptions(const char* commandLine) {
  int count = 0;
  for (const ExitTypeRow& row : ExitTypeTable) count += Has(commandLine, row.option) ? 1 : 0;
  return count;
}

void ApplyExitTypeOption(const char* commandLine) {
  for (const ExitTypeRow& row : ExitTypeTable) {
    if (Has(commandLine, row.option)) SettingsRecord.ExitType = row.code;
  }
}

void ApplySwitches(const char* commandLine) {
  Settings& s = SettingsRecord;
  if (Has(commandLine, "/f:f")) s.ForceFlag = 1;
  if (Has(commandLine, "/f:d")) s.ClickFlag = 0;
  if (Has(commandLine, "/f:e")) s.EjectFlag = 1;
  if (Has(commandLine, "/f:b")) s.BlockFlag = 1;
  if (Has(commandLine, "/f:c")) s.ConfirmFlag = 1;
  if (Has(commandLine, "/f:h")) s.HideIconFlag = 1;
  if (Has(commandLine, "/h")) s.HotkeyFlag = 1;
  if (Has(commandLine, "/t")) s.TimerFlag = 1;
  if (Has(commandLine, "/a")) s.AtFlag = 1;
  if (Has(commandLine, "/w")) s.WarnFlag = 1;
  if (Has(commandLine, "/n")) s.ImmediateFlag = 1;
}

// Upper case, and "X" for anything that is not a letter of the code page.
void NormaliseHotKey() {
  CharUpperA(SettingsRecord.HotKey);
  if (SettingsRecord.HotKey[0] == '\0' || !IsCharAlphaA(SettingsRecord.HotKey[0])) {
    CopyText(SettingsRecord.HotKey, HotKeySize, "X");
  }
}

// The first window of another program whose title, in lower case, contains the "/p" text.
struct WatchMatch {
  HWND window = nullptr;
  char title[WatchTitleSize] = {};
};

bool MatchTitle(HWND window, const char* title, LPARAM matchValue) {
  char lower[WatchTitleSize];
  CopyText(lower, sizeof lower, title);
  CharLowerA(lower);
  if (!ContainsText(lower, Watch.text)) return true;
  WatchMatch& match = *reinterpret_cast<WatchMatch*>(matchValue);
  match.window = window;
  CopyText(match.title, sizeof match.title, title);
  return false;
}

// A clock time that arms nothing refuses the start.
bool RefuseTimer() {
  ShowError("Timer not started (Invalid time ?)");
  return false;
}

bool StartWatch() {
  if (Watch.text[0] == '\0') {
    ShowError("The '/p' option needs a title, as in /p:notepad");
    return false;
  }
  WatchMatch match;
  ForEachProgramWindow(MatchTitle, reinterpret_cast<LPARAM>(&match));
  if (match.window == nullptr) {
    char message[WatchTextSize + 40];  // the text has at most 63 characters
    wsprintfA(message, "No window title contains \"%s\"", Watch.text);
    ShowError(message);
    return false;
  }
  if (const char* refusal = ArmWatch(match.window, match.title)) {
    ShowError(refusal);
    return false;
  }
  return true;
}

}  // namespace

bool AsksForOptionList(const char* commandLine) { return ContainsText(commandLine, "/?"); }

// One short line per option, as the README's table has them, in twenty lines: lines short enough
// that no box wraps them, and few enough that the box fits a 640x480 screen also with Large Fonts
// (120 dpi, about 17 pixels a line).
void ShowOptionList() {
  MessageBoxA(nullptr,
              "Haltix95 [options]\n\n"
              "/e:s /e:b /e:r /e:l /e:d  shutdown, reboot,\n"
              "     restart, logoff, exit to DOS\n"
              "/x:h /e:p /x:s /x:r  standby, power-off,\n"
              "     screensaver, restart shell\n"
              "/f:f  force: end the other applications too\n"
              "/f:d  a double click performs the exit\n"
              "/f:e  eject removable media first\n"
              "/f:b  block shutdowns by other programs\n"
              "/f:c  ask before the exit;  /f:h  no tray icon\n"
              "/h[:letter]  hotkey Ctrl+Alt+letter (X)\n"
              "/t[:seconds]  a click arms a timed exit (30)\n"
              "/a[:hh:mm:ss]  timed exit at a clock time\n"
              "/w[:seconds]  countdown before it (10)\n"
              "/p:title  exit when that program ends\n"
              "/n  act at once without an icon, then end\n"
              "/z  ignore the stored settings;  /?  this list\n"
              "Example: Haltix95 /n /t:600 /w:60 shuts down\n"
              "in ten minutes, after a one-minute countdown.",
              "Haltix95", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

bool ParseCommandLine(const char* commandLine, LineStarts& starts) {
  Settings& s = SettingsRecord;
  starts = LineStarts::Nothing;
  FindWatchWord(commandLine);
  if (CountExitTypeOptions(commandLine) >= 2) {
    ShowError("Too many options specified");
    return false;
  }
  if (!Has(commandLine, "/z")) LoadSettings();

  ValueHolders holders{};
  FindValueWords(commandLine, holders);
  ApplyExitTypeOption(commandLine);
  ApplySwitches(commandLine);

  bool watching = Watch.start != nullptr;
  if ((s.AtFlag && s.TimerFlag) || (watching && (s.AtFlag || s.TimerFlag))) {
    ShowError("Too many options specified");
    return false;
  }
  if (s.WarnFlag && !s.AtFlag && !s.TimerFlag && !watching) {
    ShowError("The '/w' option can only be\nused with '/a' or '/t'");
    return false;
  }
  if (s.HotkeyFlag) {
    ApplyHotkeyValue(commandLine, holders.h);
    NormaliseHotKey();
  }
  if (s.WarnFlag) {
    ApplyValue(commandLine, "/w", holders.w, s.WarnValue, ShortTextSize);
    s.WarnSeconds = SecondsOrDefault(s.WarnValue, DefaultWarnSeconds);
  }
  if (s.TimerFlag) {
    ApplyValue(commandLine, "/t", holders.t, s.TimerValue, ShortTextSize);
    s.TimeoutSeconds = SecondsOrDefault(s.TimerValue, DefaultTimeoutSeconds);
    if (s.WarnSeconds > s.TimeoutSeconds) {
      ShowError("Warning time is bigger than\ntimeout value");
      return false;
    }
  }
  if (s.ExitType == TypeScreensaver && s.ForceFlag) DropForceForScreensaver();
  if (watching) {
    starts = LineStarts::Watch;
  } else if (s.AtFlag) {
    if (!ApplyClockTime(commandLine, holders.a)) return RefuseTimer();
    starts = LineStarts::ClockTime;
  }
  return true;
}

bool StartWhatTheLineAsks(LineStarts starts) {
  switch (starts) {
    case LineStarts::Watch:
      return StartWatch();
    case LineStarts::ClockTime:
      ArmTimedExit();
      return ExitArmed() || RefuseTimer();
    case LineStarts::Nothing:
      break;
  }
  return true;
}
