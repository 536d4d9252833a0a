// The countdown window: minutes and seconds left, the warning text, Close and Abort. The countdown
// knows nothing of what it counts down to: its caller passes what Abort and the end of the count do.
#include "countdown.h"

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "core/text.h"

namespace {

constexpr UINT CountdownTickMs = 1000;

struct Countdown {
  UINT_PTR tickTimer;    // from the start until the stop; it outlives a closed window
  LONG secondsLeft;      // lowered by one before every display
  HWND window;           // open from the start until Close, the close box or the stop
  CountdownEnd aborted;  // the caller's procedure for Abort
  CountdownEnd ranOut;   // the caller's procedure for the count reaching zero, or null
};

constinit Countdown State = {};

void CloseCountdownWindow(HWND window) {
  DestroyWindow(window);
  State.window = nullptr;
}

// WM_INITDIALOG stores the handle and shows the first value. The template is not marked visible,
// so the window is shown once it holds that value.
void OpenCountdownWindow() {
  HWND window = CreateDialogParamA(SettingsRecord.AppInstance, MAKEINTRESOURCEA(DLG_COUNTDOWN),
                                   SettingsRecord.MainWindow, CountdownWindowProc, 0);
  if (window != nullptr) ShowWindow(window, SW_SHOW);
}

void ShowSecondsLeft() {
  UINT minutes = 0;
  UINT seconds = static_cast<UINT>(State.secondsLeft);
  if (State.secondsLeft >= 60) {
    minutes = static_cast<UINT>(State.secondsLeft) / 60;
    seconds = static_cast<UINT>(State.secondsLeft) - minutes * 60;
  }
  char time[24];  // "%02u:%02u" of two 32-bit numbers fits in 21
  wsprintfA(time, "%02u:%02u", minutes, seconds);
  SetDlgItemTextA(State.window, IDC_COUNTDOWN_TIME, time);
  SetDlgItemTextA(State.window, IDC_COUNTDOWN_TEXT, SettingsRecord.WarningText);
}

}  // namespace

bool StartCountdown(DWORD seconds, CountdownEnd aborted, CountdownEnd ranOut) {
  State.secondsLeft = static_cast<LONG>(seconds + 1);  // the window's first display lowers it
  State.aborted = aborted;
  State.ranOut = ranOut;
  State.tickTimer = SetTimer(nullptr, 0, CountdownTickMs, OnCountdownTick);
  if (State.tickTimer == 0) {
    State.secondsLeft = static_cast<LONG>(seconds);  // as the window's first display leaves it
    return false;
  }
  OpenCountdownWindow();
  return true;
}

void StopCountdown() {
  if (State.tickTimer != 0) KillTimer(nullptr, State.tickTimer);
  State.tickTimer = 0;
  if (State.window != nullptr) CloseCountdownWindow(State.window);
}

void UpdateCountdown() {
  State.secondsLeft -= 1;
  ShowSecondsLeft();
  if (State.secondsLeft == 0 && State.ranOut != nullptr) State.ranOut();
}

void CALLBACK OnCountdownTick(HWND, UINT, UINT_PTR, DWORD) { UpdateCountdown(); }

void MakeWarningText() {
  Settings& s = SettingsRecord;
  CopyText(s.WarningText, WarningTextSize, "Counting down to ");
  if (const ExitTypeRow* row = FindExitType(s.ExitType)) {
    AppendText(s.WarningText, WarningTextSize, row->countdownWord);
  }
  s.WarningTextAuto = 1;
}

INT_PTR CALLBACK CountdownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      State.window = window;
      UpdateCountdown();
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_COUNTDOWN_CLOSE) CloseCountdownWindow(window);
      if (LOWORD(wParam) == IDC_COUNTDOWN_ABORT && State.aborted != nullptr) State.aborted();
      break;
    case WM_CLOSE:
      CloseCountdownWindow(window);
      break;
    default:
      break;
  }
  return 0;
}
