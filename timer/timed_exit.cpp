// The timed exit: after a timeout or at a clock time, optionally after a countdown warning.
#include "timed_exit.h"

#include "core/error_box.h"
#include "core/exit_types.h"
#include "core/main_window_ids.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "core/timer_values.h"
#include "exit/perform_exit.h"
#include "icon_hotkey/hotkey.h"
#include "icon_hotkey/tray_icon.h"
#include "timer/countdown.h"

namespace {

constexpr LONG OneDayMs = 86400000;

void KillTimedExitTimers() {
  Settings& s = SettingsRecord;
  if (s.ExitTimerId != 0) KillTimer(nullptr, s.ExitTimerId);
  if (s.WarnTimerId != 0) KillTimer(nullptr, s.WarnTimerId);
  s.ExitTimerId = 0;
  s.WarnTimerId = 0;
  StopCountdown();
}

// The exit type's own command puts its icon back, as any choice of that type does. It is posted,
// so it comes from the next message loop, after the caller's own steps (in OnExitTimer, once the
// exit has begun: the Confirm question's box serves it). A stored number outside the nine is no
// exit type, and posting it could be any other command (130 would end the program).
void PutExitTypeIconBack() {
  Settings& s = SettingsRecord;
  if (FindExitType(s.ExitType) != nullptr) {
    PostMessageA(s.MainWindow, WM_COMMAND, static_cast<WPARAM>(s.ExitType), 0);
  }
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// hhmmss as stored: the first six characters, all digits (a shorter text too: 1500 is 00:15:00).
bool ReadDigitTime(const char* text, char* hhmmss) {
  char digits[ShortTextSize];
  CopyText(digits, sizeof digits, text);
  if (digits[0] == '\0') return false;
  for (const char* at = digits; *at != '\0'; ++at) {
    if (!IsDigit(*at)) return false;
  }
  CopyText(hhmmss, ShortTextSize, digits);
  return true;
}

// Two digits of a colon form at `at`, appended to `hhmmss`; the cursor moves past them.
bool ReadTwoDigits(const char*& at, char* hhmmss, unsigned& length) {
  if (!IsDigit(at[0]) || !IsDigit(at[1])) return false;
  hhmmss[length++] = *at++;
  hhmmss[length++] = *at++;
  return true;
}

// h:mm, hh:mm, h:mm:ss or hh:mm:ss; the seconds are 00 when left out.
bool ReadColonTime(const char* text, char* hhmmss) {
  const char* at = text;
  unsigned length = 0;
  if (!IsDigit(at[0])) return false;
  if (!IsDigit(at[1])) hhmmss[length++] = '0';  // one digit of hour
  while (IsDigit(*at) && length < 2) hhmmss[length++] = *at++;
  if (*at++ != ':' || !ReadTwoDigits(at, hhmmss, length)) return false;
  if (*at == ':') {
    ++at;
    if (!ReadTwoDigits(at, hhmmss, length)) return false;
  } else {
    hhmmss[length++] = '0';
    hhmmss[length++] = '0';
  }
  hhmmss[length] = '\0';
  return *at == '\0';
}

}  // namespace

bool ReadClockTime(const char* text) {
  char hhmmss[ShortTextSize];
  bool read = ContainsText(text, ":") ? ReadColonTime(text, hhmmss) : ReadDigitTime(text, hhmmss);
  if (read) CopyText(SettingsRecord.AtValue, ShortTextSize, hhmmss);
  return read;
}

bool ComputeAtTimeDelay() {
  Settings& s = SettingsRecord;
  if (!SplitClockTime(s.AtValue, s.AtHour, s.AtMinute, s.AtSecond)) return false;

  SYSTEMTIME now;
  GetLocalTime(&now);
  DWORD target = s.AtHour * 3600 + s.AtMinute * 60 + s.AtSecond;
  DWORD current = now.wHour * 3600u + now.wMinute * 60u + now.wSecond;
  LONG delay = static_cast<LONG>((target - current) * 1000u);
  if (delay < 0) delay += OneDayMs;
  s.ExitDelayMs = delay;
  return true;
}

void ArmTimedExit() {
  Settings& s = SettingsRecord;
  if (ArmingRefused()) return;
  if (s.AtFlag && !ComputeAtTimeDelay()) return;
  if (s.TimerFlag) s.ExitDelayMs = static_cast<LONG>(s.TimeoutSeconds * 1000u);
  // A negative timeout (a refused "-8" that Cancel left in the settings) is due now, as a refused
  // 0 is: as a timer's length it would be 49 days, and the countdown would count from 4294967288.
  if (s.ExitDelayMs < 0) s.ExitDelayMs = 0;
  if (ExitArmed()) KillTimedExitTimers();  // a second arming replaces the first

  s.ExitTimerId = SetTimer(nullptr, 0, static_cast<UINT>(s.ExitDelayMs), OnExitTimer);
  s.ArmedExit = s.ExitTimerId != 0 ? Armed::ExitTimer : Armed::Nothing;
  if (s.ExitTimerId == 0) return;
  s.TimerAborted = 0;
  ShowArmedIcon(TimedExitTip);
  SetHotkeyActive(false);
  if (s.WarnFlag) ArmWarning();
}

void StopTimedExit() {
  Settings& s = SettingsRecord;
  s.ArmedExit = Armed::Nothing;
  KillTimedExitTimers();
  SetHotkeyActive(s.HotkeyFlag != 0);
  PutExitTypeIconBack();
}

void ShowArmedIcon(const char* tip) {
  TrayModify(LoadIconA(SettingsRecord.AppInstance, TimedExitIcon), tip);
}

void ArmWarning() {
  Settings& s = SettingsRecord;
  LONG lead = static_cast<LONG>(static_cast<DWORD>(s.ExitDelayMs) - s.WarnSeconds * 1000u);
  if (lead < 0) {
    // Stopped before the box is shown: the box's loop serves the timers, and the exit timer would
    // otherwise fire while the user reads why it will not.
    StopTimedExit();
    ShowError("Warning time is bigger than timeout");
    // With "/n" the program then ends. Before the main window exists start-up ends by itself, and
    // a quit posted then would close the box that reports the failed start at once.
    if (s.ImmediateFlag && s.MainWindow != nullptr) PostQuitMessage(0);
    return;
  }
  s.WarnTimerId = SetTimer(nullptr, 0, static_cast<UINT>(lead), OnWarningTimer);
}

// The warning fires once; then the countdown runs until the exit timer fires. Its Abort stops the
// timed exit; the end of its count needs nothing, as the exit timer comes at that moment.
void CALLBACK OnWarningTimer(HWND, UINT, UINT_PTR, DWORD) {
  Settings& s = SettingsRecord;
  KillTimer(nullptr, s.WarnTimerId);
  s.WarnTimerId = 0;
  StartCountdown(s.WarnSeconds, StopTimedExit, nullptr);
}

bool PerformArmedExit() {
  StopTimedExit();
  return PerformDueExit();
}

void CALLBACK OnExitTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!PerformArmedExit()) return;  // it waits for the answer to the question that is up
  if (SettingsRecord.ImmediateFlag) PostMessageA(SettingsRecord.MainWindow, WM_QUIT, 0, 0);
}
