// The countdown window: minutes and seconds left, the warning text, Close and Abort.
#include "countdown.h"

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "timer/timed_exit.h"

namespace {

void CloseCountdownWindow(HWND window) {
  DestroyWindow(window);
  SettingsRecord.CountdownWindow = nullptr;
}

}  // namespace

void OpenCountdownWindow() {
  // WM_INITDIALOG stores the handle and shows the first value. The template is not marked
  // visible, so the window is shown once it holds that value.
  HWND window = CreateDialogParamA(SettingsRecord.AppInstance, MAKEINTRESOURCEA(DLG_COUNTDOWN),
                                   SettingsRecord.MainWindow, CountdownWindowProc, 0);
  if (window != nullptr) ShowWindow(window, SW_SHOW);
}

void UpdateCountdown() {
  Settings& s = SettingsRecord;
  s.CountdownRemaining -= 1;
  UINT minutes = 0;
  UINT seconds = static_cast<UINT>(s.CountdownRemaining);
  if (s.CountdownRemaining >= 60) {
    minutes = static_cast<UINT>(s.CountdownRemaining) / 60;
    seconds = static_cast<UINT>(s.CountdownRemaining) - minutes * 60;
  }
  char time[24];  // "%02u:%02u" of two 32-bit numbers fits in 21
  wsprintfA(time, "%02u:%02u", minutes, seconds);
  SetDlgItemTextA(s.CountdownWindow, IDC_COUNTDOWN_TIME, time);
  SetDlgItemTextA(s.CountdownWindow, IDC_COUNTDOWN_TEXT, s.WarningText);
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
      SettingsRecord.CountdownWindow = window;
      UpdateCountdown();
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_COUNTDOWN_CLOSE) CloseCountdownWindow(window);
      if (LOWORD(wParam) == IDC_COUNTDOWN_ABORT) StopTimedExit();
      break;
    case WM_CLOSE:
      CloseCountdownWindow(window);
      break;
    default:
      break;
  }
  return 0;
}
