// The Timed Exit Options dialog. OK writes what it reads into the settings before it validates, and
// closing the dialog restores nothing: the record holds the state, the controls only show it.
#include "timed_exit_dialog.h"

#include "core/dialog_controls.h"
#include "core/error_box.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "resource.h"
#include "timer/timed_exit.h"
#include "timer/warning_text_dialog.h"

namespace {

constexpr DWORD LongestTimeoutSeconds = 999999;
constexpr int TimeFields[] = {IDC_TIMED_TIMEOUT, IDC_TIMED_AT, IDC_TIMED_WARN_SECONDS};
// What "No timed exit" disables: the three edits, the warning check box and "Countdown Text".
constexpr int TimedExitControls[] = {IDC_TIMED_TIMEOUT, IDC_TIMED_AT, IDC_TIMED_WARN_SECONDS,
                                     IDC_TIMED_WARN, IDC_TIMED_WARNING_TEXT};

// A number of seconds as the user can read and correct it. The values come from texts of at most
// six characters, so even a negative one ("-99999") fits a text of that width; shown unsigned, a
// negative value would need ten digits.
void ShowSeconds(HWND dialog, int id, DWORD seconds) {
  char shown[ShortTextSize];
  FormatDecimal(shown, sizeof shown, static_cast<LONG>(seconds));
  SetDlgItemTextA(dialog, id, shown);
}

// Reads at most six characters of an edit into one of the 7-byte settings texts.
void ReadShortText(HWND dialog, int id, char* field) {
  GetDlgItemTextA(dialog, id, field, ShortTextSize);
}

// The clock time as typed, hhmmss or with colons (hh:mm:ss, eight characters), into AtValue as
// hhmmss; false for anything else. A longer text is read far enough to be told from a time.
bool ReadClockTimeField(HWND dialog) {
  char typed[16];
  GetDlgItemTextA(dialog, IDC_TIMED_AT, typed, sizeof typed);
  return ReadClockTime(typed);
}

void InitTimedExitDialog(HWND dialog) {
  Settings& s = SettingsRecord;
  if (s.TimerFlag) Tick(dialog, IDC_TIMED_TIMEOUT_MODE, true);
  if (s.AtFlag) Tick(dialog, IDC_TIMED_AT_MODE, true);
  if (s.WarnFlag) Tick(dialog, IDC_TIMED_WARN, true);
  bool noTimedExit = !s.TimerFlag && !s.AtFlag;
  if (noTimedExit) {
    Tick(dialog, IDC_TIMED_NONE, true);
    s.WarnFlag = 0;  // at once: also a Cancel leaves the warning off
    Tick(dialog, IDC_TIMED_WARN, false);
    EnableControl(dialog, IDC_TIMED_WARN, false);
    EnableControl(dialog, IDC_TIMED_WARNING_TEXT, false);
  }
  if (s.TimerFlag) FillTimeoutField(dialog);
  if (s.AtFlag) FillAtTimeField(dialog);
  if (s.WarnFlag) FillWarningField(dialog);
  if (noTimedExit) ClearTimeFields(dialog);
}

void ChooseTimeoutMode(HWND dialog) {
  FillTimeoutField(dialog);
  EnableControl(dialog, IDC_TIMED_TIMEOUT, true);
  EnableControl(dialog, IDC_TIMED_AT, false);
  EnableControl(dialog, IDC_TIMED_WARN_SECONDS, true);
  EnableControl(dialog, IDC_TIMED_WARN, true);
}

void ChooseClockMode(HWND dialog) {
  FillAtTimeField(dialog);
  EnableControl(dialog, IDC_TIMED_TIMEOUT, false);
  EnableControl(dialog, IDC_TIMED_AT, true);
  EnableControl(dialog, IDC_TIMED_WARN_SECONDS, true);
  EnableControl(dialog, IDC_TIMED_WARN, true);
}

void ToggleWarning(HWND dialog) {
  bool ticked = IsTicked(dialog, IDC_TIMED_WARN);
  if (ticked) {
    FillWarningField(dialog);
  } else {
    SetDlgItemTextA(dialog, IDC_TIMED_WARN_SECONDS, "");
  }
  EnableControl(dialog, IDC_TIMED_WARN_SECONDS, ticked);
  EnableControl(dialog, IDC_TIMED_WARNING_TEXT, ticked);
}

void ChooseNoTimedExit(HWND dialog) {
  Tick(dialog, IDC_TIMED_WARN, false);
  ClearTimeFields(dialog);
  for (int id : TimedExitControls) EnableControl(dialog, id, false);
}

bool Refuse() {
  StopTimedExit();  // ends a clock-time exit armed by this OK, and puts the exit type's icon back
  ShowError("Invalid time");
  return false;
}

// The warning must be longer than nothing and not longer than the time it warns of. Unsigned
// comparisons: a negative WarnSeconds counts as too long.
bool WarningFits() {
  const Settings& s = SettingsRecord;
  if (s.WarnSeconds == 0) return false;
  if (s.TimerFlag && s.WarnSeconds > s.TimeoutSeconds) return false;
  if (s.AtFlag && s.WarnSeconds > static_cast<DWORD>(s.ExitDelayMs / 1000)) return false;
  return true;
}

void OnTimedExitCommand(HWND dialog, int id) {
  switch (id) {
    case IDC_TIMED_TIMEOUT_MODE: ChooseTimeoutMode(dialog); break;
    case IDC_TIMED_AT_MODE: ChooseClockMode(dialog); break;
    case IDC_TIMED_WARN: ToggleWarning(dialog); break;
    case IDC_TIMED_NONE: ChooseNoTimedExit(dialog); break;
    case IDC_TIMED_WARNING_TEXT: OpenWarningTextDialog(dialog); break;
    case IDOK:
      if (ApplyTimedExitDialog(dialog)) EndDialog(dialog, 0);
      break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: break;
  }
}

}  // namespace

void FillTimeoutField(HWND dialog) {
  Settings& s = SettingsRecord;
  s.TimeoutSeconds = static_cast<DWORD>(ParseDecimal(s.TimerValue));
  ShowSeconds(dialog, IDC_TIMED_TIMEOUT, s.TimeoutSeconds);
  SetDlgItemTextA(dialog, IDC_TIMED_AT, "");
}

void FillAtTimeField(HWND dialog) {
  Settings& s = SettingsRecord;
  ComputeAtTimeDelay();  // only for AtHour, AtMinute and AtSecond, written also for an invalid time
  if (s.AtHour == 24) s.AtHour = 0;
  // AtValue has at most six characters, so each part has at most two digits; the edit is given
  // six characters in any case.
  char time[40];
  wsprintfA(time, "%02u%02u%02u", s.AtHour, s.AtMinute, s.AtSecond);
  char shown[ShortTextSize];
  CopyText(shown, sizeof shown, time);
  SetDlgItemTextA(dialog, IDC_TIMED_AT, shown);
  SetDlgItemTextA(dialog, IDC_TIMED_TIMEOUT, "");
}

void FillWarningField(HWND dialog) {
  Settings& s = SettingsRecord;
  s.WarnSeconds = static_cast<DWORD>(ParseDecimal(s.WarnValue));
  ShowSeconds(dialog, IDC_TIMED_WARN_SECONDS, s.WarnSeconds);
}

void ClearTimeFields(HWND dialog) {
  for (int id : TimeFields) SetDlgItemTextA(dialog, id, "");
}

bool ApplyTimedExitDialog(HWND dialog) {
  Settings& s = SettingsRecord;
  bool noTimedExit = IsTicked(dialog, IDC_TIMED_NONE);
  // A timed exit armed while the dialog was open (by the hotkey) stays as it is: nothing is read.
  if (!ExitArmed()) {
    s.TimerFlag = IsTicked(dialog, IDC_TIMED_TIMEOUT_MODE);
    s.AtFlag = IsTicked(dialog, IDC_TIMED_AT_MODE);
    s.WarnFlag = IsTicked(dialog, IDC_TIMED_WARN);
    if (s.WarnFlag) {
      ReadShortText(dialog, IDC_TIMED_WARN_SECONDS, s.WarnValue);
      s.WarnSeconds = static_cast<DWORD>(ParseDecimal(s.WarnValue));
    }
    if (s.TimerFlag) {
      ReadShortText(dialog, IDC_TIMED_TIMEOUT, s.TimerValue);
      s.TimeoutSeconds = static_cast<DWORD>(ParseDecimal(s.TimerValue));
      if (s.TimeoutSeconds < 1 || s.TimeoutSeconds > LongestTimeoutSeconds) return Refuse();
      if (s.AtFlag) StopTimedExit();
      s.AtFlag = 0;
    }
    if (s.AtFlag) {
      if (!ReadClockTimeField(dialog) || !ComputeAtTimeDelay()) return Refuse();
      s.TimerFlag = 0;
      ArmTimedExit();  // with a warning too long for the time left this shows why and ends it
    }
    if (s.WarnFlag && !WarningFits()) return Refuse();
  }
  if (noTimedExit) StopTimedExit();
  return true;
}

void OpenTimedExitDialog(HWND owner) {
  RunModalDialog(DLG_TIMEDEXIT, owner, TimedExitDialog, nullptr);
}

INT_PTR CALLBACK TimedExitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitTimedExitDialog(dialog); break;
    case WM_COMMAND: OnTimedExitCommand(dialog, LOWORD(wParam)); break;
    case WM_CLOSE: EndDialog(dialog, 0); break;
    default: break;
  }
  return 0;
}
