// The timed exit: after a timeout or at a clock time, optionally after a countdown warning.
#include "timed_exit.h"

#include "core/exit_types.h"
#include "core/main_window.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "exit/perform_exit.h"
#include "timer/countdown.h"
#include "tray/hotkey.h"
#include "tray/tray_icon.h"

namespace {

constexpr LONG OneDayMs = 86400000;
constexpr UINT CountdownTickMs = 1000;

void KillTimedExitTimers() {
  Settings& s = SettingsRecord;
  if (s.ExitTimerId != 0) KillTimer(nullptr, s.ExitTimerId);
  if (s.WarnTimerId != 0) KillTimer(nullptr, s.WarnTimerId);
  s.ExitTimerId = 0;
  s.WarnTimerId = 0;
  if (s.CountdownWindow != nullptr) {
    DestroyWindow(s.CountdownWindow);
    s.CountdownWindow = nullptr;
  }
}

}  // namespace

bool ComputeAtTimeDelay() {
  Settings& s = SettingsRecord;
  LONG value = ParseDecimal(s.AtValue);
  if (value < 10000) value += 240000;  // hour 00 is the same time as hour 24
  DWORD v = static_cast<DWORD>(value);
  s.AtHour = v / 10000;
  s.AtMinute = (v - s.AtHour * 10000) / 100;
  s.AtSecond = v - s.AtHour * 10000 - s.AtMinute * 100;
  if (s.AtHour > 24 || s.AtMinute > 59 || s.AtSecond > 59) return false;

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
  if (s.TimerRunning != 0) KillTimedExitTimers();  // a second arming replaces the first

  s.ExitTimerId = SetTimer(nullptr, 0, static_cast<UINT>(s.ExitDelayMs), OnExitTimer);
  s.TimerRunning = static_cast<DWORD>(s.ExitTimerId);
  if (s.ExitTimerId == 0) return;
  s.TimerAborted = 0;
  TrayModify(LoadIconA(s.AppInstance, TimedExitIcon), TimedExitTip);
  SetHotkeyActive(false);
  if (s.WarnFlag) ArmWarning();
}

void StopTimedExit() {
  Settings& s = SettingsRecord;
  s.TimerRunning = 0;
  KillTimedExitTimers();
  SetHotkeyActive(s.HotkeyFlag != 0);
  // The exit type's own command puts its icon back. A stored number outside the nine is no exit
  // type, and posting it could be any other command (130 would end the program).
  if (FindExitType(s.ExitType) != nullptr) {
    PostMessageA(s.MainWindow, WM_COMMAND, static_cast<WPARAM>(s.ExitType), 0);
  }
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

void CALLBACK OnWarningTimer(HWND, UINT, UINT_PTR, DWORD) {
  KillTimer(nullptr, SettingsRecord.WarnTimerId);
  StartCountdown();
}

void StartCountdown() {
  Settings& s = SettingsRecord;
  s.WarnTimerId = SetTimer(nullptr, 0, CountdownTickMs, OnCountdownTick);
  if (s.WarnTimerId == 0) return;
  s.CountdownRemaining = static_cast<LONG>(s.WarnSeconds + 1);
  OpenCountdownWindow();
}

void CALLBACK OnExitTimer(HWND, UINT, UINT_PTR, DWORD) {
  StopTimedExit();
  if (!PerformDueExit()) return;  // it waits for the answer to the question that is up
  if (SettingsRecord.ImmediateFlag) PostMessageA(SettingsRecord.MainWindow, WM_QUIT, 0, 0);
}
