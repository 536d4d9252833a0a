// The watch: a one-second timer checks, without waiting, whether the watched process has ended.
// Then the exit follows as for any timed exit: the countdown first when the warning is on, then the
// exit through the exit timer's own procedure. The same timer counts the countdown's seconds, so the
// armed state (TimerRunning) holds one timer id from the arming to the exit.
#include "watch.h"

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "exit/perform_exit.h"
#include "timer/timed_exit.h"
#include "tray/hotkey.h"
#include "tray/tray_icon.h"

namespace {

constexpr UINT WatchTickMs = 1000;
constexpr unsigned TipSize = 64;  // the tip field of the notification-icon record

constinit HANDLE WatchedProcess = nullptr;  // open until the process has ended or the watch stops
constinit UINT_PTR WatchTimerId = 0;
constinit DWORD CountdownTicksLeft = 0;     // after the end: seconds until the exit
constinit char WatchTip[TipSize] = {};

struct WindowWalk {
  ProgramWindowVisitor visit;
  LPARAM value;
  HWND desktop;
  HWND taskbar;
  DWORD self;
};

BOOL CALLBACK VisitWindow(HWND window, LPARAM walkValue) {
  const WindowWalk& walk = *reinterpret_cast<const WindowWalk*>(walkValue);
  if (window == walk.desktop || window == walk.taskbar || !IsWindowVisible(window)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == walk.self) return TRUE;
  char title[WatchTitleSize];
  if (GetWindowTextA(window, title, sizeof title) <= 0) return TRUE;
  return walk.visit(window, title, walk.value) ? TRUE : FALSE;
}

void CloseWatchedProcess() {
  if (WatchedProcess != nullptr) CloseHandle(WatchedProcess);
  WatchedProcess = nullptr;
}

void ReleaseWatch() {
  if (WatchTimerId != 0) KillTimer(nullptr, WatchTimerId);
  WatchTimerId = 0;
  CloseWatchedProcess();
}

// The armed exit was stopped elsewhere (the countdown's Abort) or replaced. With "/n" nothing is
// left for the program to do, so it ends, as it does after the exit.
void ReleaseStoppedWatch() {
  ReleaseWatch();
  if (SettingsRecord.ImmediateFlag && SettingsRecord.TimerRunning == 0) PostQuitMessage(0);
}

// The exit timer's own procedure: stop everything, perform the exit, end with "/n".
void PerformWatchExit() {
  ReleaseWatch();
  OnExitTimer(nullptr, 0, 0, 0);
}

void StartWatchCountdown() {
  CountdownTicksLeft = SettingsRecord.WarnSeconds;
  StartCountdown();
}

void OnWatchedProcessEnded() {
  CloseWatchedProcess();
  if (SettingsRecord.WarnFlag && SettingsRecord.WarnSeconds != 0) {
    StartWatchCountdown();
  } else {
    PerformWatchExit();
  }
}

}  // namespace

void ForEachProgramWindow(ProgramWindowVisitor visit, LPARAM value) {
  WindowWalk walk{visit, value, FindWindowA("Progman", nullptr),
                  FindWindowA("Shell_TrayWnd", nullptr), GetCurrentProcessId()};
  EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&walk));
}

const char* ArmWatch(HWND window, const char* title) {
  Settings& s = SettingsRecord;
  if (s.TimerRunning != 0) return "A timed exit is armed already";
  if (ArmingRefused()) return "An exit is being performed";
  ReleaseWatch();  // a watch stopped elsewhere whose timer has not come round yet
  DWORD pid = 0;
  if (GetWindowThreadProcessId(window, &pid) == 0) return "This window has been closed";
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return "This program cannot be watched";
  if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) {
    CloseHandle(process);
    return "This program has already ended";
  }
  UINT_PTR timer = SetTimer(nullptr, 0, WatchTickMs, OnWatchTimer);
  if (timer == 0) {
    CloseHandle(process);
    return "Timer not started";
  }
  WatchedProcess = process;
  WatchTimerId = timer;
  CountdownTicksLeft = 0;
  s.TimerRunning = static_cast<DWORD>(timer);
  CopyText(WatchTip, TipSize, "Waiting for ");
  AppendWholeCharacters(WatchTip, TipSize, title);  // cut to what the tip holds
  TrayModify(LoadIconA(s.AppInstance, TimedExitIcon), WatchTip);
  SetHotkeyActive(false);
  return nullptr;
}

bool WatchArmed() {
  return WatchTimerId != 0 && SettingsRecord.TimerRunning == static_cast<DWORD>(WatchTimerId);
}

void StopWatch() {
  ReleaseWatch();
  StopTimedExit();
}

const char* ArmedTip() { return WatchArmed() ? WatchTip : TimedExitTip; }

void CALLBACK OnWatchTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!WatchArmed()) {
    ReleaseStoppedWatch();
    return;
  }
  if (WatchedProcess != nullptr) {
    // Only a process that is still running keeps the watch waiting; a handle that can no longer
    // be waited on belongs to a process that has gone.
    if (WaitForSingleObject(WatchedProcess, 0) == WAIT_TIMEOUT) return;
    OnWatchedProcessEnded();
    return;
  }
  if (CountdownTicksLeft > 0) --CountdownTicksLeft;
  if (CountdownTicksLeft == 0) PerformWatchExit();
}
