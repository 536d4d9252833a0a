// The warning-text dialog: the countdown window's text, generated for the exit type until the user
// changes it. Cancel keeps a text generated on opening.
#include "warning_text_dialog.h"

#include "core/settings_record.h"
#include "core/text.h"
#include "resource.h"
#include "timer/countdown.h"

namespace {

constinit char TextOnEntry[WarningTextSize] = {};  // the text as the dialog showed it when it opened

void InitWarningTextDialog(HWND dialog) {
  Settings& s = SettingsRecord;
  if (s.WarningText[0] == '\0' || s.WarningTextAuto) MakeWarningText();
  SetDlgItemTextA(dialog, IDC_WARNINGTEXT_EDIT, s.WarningText);
  CopyText(TextOnEntry, WarningTextSize, s.WarningText);
}

// Takes at most 99 characters of the edit; a text that differs from the one shown on entry is the
// user's own from now on.
void ApplyWarningText(HWND dialog) {
  Settings& s = SettingsRecord;
  GetDlgItemTextA(dialog, IDC_WARNINGTEXT_EDIT, s.WarningText, WarningTextSize);
  if (SameText(s.WarningText, TextOnEntry)) {
    s.WarningTextChanged = 0;
  } else {
    s.WarningTextChanged = 1;
    s.WarningTextAuto = 0;
  }
}

}  // namespace

INT_PTR CALLBACK WarningTextDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitWarningTextDialog(dialog);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ApplyWarningText(dialog);
        EndDialog(dialog, 0);
      }
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    default:
      break;
  }
  return 0;
}
