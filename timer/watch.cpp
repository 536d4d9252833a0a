// The watch: a one-second timer checks, without waiting, whether the watched process has ended.
// Then the exit follows as for any timed exit: the countdown first when the warning is on, then the
// armed exit's own procedure once the countdown has run out. The watch's timer runs from the arming
// to the exit, so that a watch stopped or replaced elsewhere is released at its next tick.
#include "watch.h"

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "exit/perform_exit.h"
#include "icon_hotkey/hotkey.h"
#include "timer/countdown.h"
#include "timer/timed_exit.h"

namespace {

constexpr UINT WatchTickMs = 1000;
constexpr unsigned TipSize = 64;  // the tip field of the notification-icon record

struct Watch {
  HANDLE process;          // open until the process has ended or the watch stops
  UINT_PTR timer;          // the one-second check, from the arming until the watch is released
  bool ticksCountdown;     // the countdown has no timer of its own: this one counts its seconds
  char tip[TipSize];
};

constinit Watch State = {};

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
  if (State.process != nullptr) CloseHandle(State.process);
  State.process = nullptr;
}

void ReleaseWatch() {
  if (State.timer != 0) KillTimer(nullptr, State.timer);
  State.timer = 0;
  State.ticksCountdown = false;
  CloseWatchedProcess();
}

// The armed exit was stopped elsewhere (the countdown's Abort) or replaced. With "/n" nothing is
// left for the program to do, so it ends, as it does after the exit.
void ReleaseStoppedWatch() {
  ReleaseWatch();
  if (SettingsRecord.ImmediateFlag && !ExitArmed()) PostQuitMessage(0);
}

// The watch's exit is due: stop everything, perform the exit, end with "/n" as the exit timer does.
void PerformWatchExit() {
  ReleaseWatch();
  if (!PerformArmedExit()) return;
  if (SettingsRecord.ImmediateFlag) PostMessageA(SettingsRecord.MainWindow, WM_QUIT, 0, 0);
}

// Abort in the countdown stops the armed exit; the watch's timer then finds it stopped and
// releases the watch, as after any stop from elsewhere.
void StartWatchCountdown() {
  State.ticksCountdown = !StartCountdown(SettingsRecord.WarnSeconds, StopTimedExit, PerformWatchExit);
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
  if (ExitArmed()) return "A timed exit is armed already";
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
  State.process = process;
  State.timer = timer;
  State.ticksCountdown = false;
  s.ArmedExit = Armed::Watch;
  CopyText(State.tip, TipSize, "Waiting for ");
  AppendWholeCharacters(State.tip, TipSize, title);  // cut to what the tip holds
  ShowArmedIcon(State.tip);
  SetHotkeyActive(false);
  return nullptr;
}

bool WatchArmed() {
  return State.timer != 0 && SettingsRecord.ArmedExit == Armed::Watch;
}

void StopWatch() {
  ReleaseWatch();
  StopTimedExit();
}

const char* ArmedTip() { return WatchArmed() ? State.tip : TimedExitTip; }

void CALLBACK OnWatchTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!WatchArmed()) {
    ReleaseStoppedWatch();
    return;
  }
  if (State.process != nullptr) {
    // Only a process that is still running keeps the watch waiting; a handle that can no longer
    // be waited on belongs to a process that has gone.
    if (WaitForSingleObject(State.process, 0) == WAIT_TIMEOUT) return;
    OnWatchedProcessEnded();
    return;
  }
  // After the end the countdown counts the seconds to the exit on its own timer; only when that
  // timer could not be set does this one count them, so that the exit still comes on time.
  if (State.ticksCountdown) UpdateCountdown();
}
