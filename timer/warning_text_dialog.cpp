// The warning-text dialog: the countdown window's text, generated for the exit type until the user
// changes it. Cancel keeps a text generated on opening.
#include "warning_text_dialog.h"

#include "core/dialog_controls.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "resource.h"
#include "timer/countdown.h"

namespace {

// What one opening of the dialog keeps: the text as it showed it when it opened.
struct WarningTextOpening {
  char textOnEntry[WarningTextSize];
};

void InitWarningTextDialog(HWND dialog, WarningTextOpening& opening) {
  Settings& s = SettingsRecord;
  if (s.WarningText[0] == '\0' || s.WarningTextAuto) MakeWarningText();
  SetDlgItemTextA(dialog, IDC_WARNINGTEXT_EDIT, s.WarningText);
  CopyText(opening.textOnEntry, WarningTextSize, s.WarningText);
}

// Takes at most 99 characters of the edit; a text that differs from the one shown on entry is the
// user's own from now on.
void ApplyWarningText(HWND dialog, const WarningTextOpening& opening) {
  Settings& s = SettingsRecord;
  GetDlgItemTextA(dialog, IDC_WARNINGTEXT_EDIT, s.WarningText, WarningTextSize);
  if (SameText(s.WarningText, opening.textOnEntry)) {
    s.WarningTextChanged = 0;
  } else {
    s.WarningTextChanged = 1;
    s.WarningTextAuto = 0;
  }
}

}  // namespace

void OpenWarningTextDialog(HWND owner) {
  WarningTextOpening opening{};
  RunModalDialog(DLG_WARNINGTEXT, owner, WarningTextDialog, &opening);
}

INT_PTR CALLBACK WarningTextDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) KeepDialogState(dialog, lParam);
  WarningTextOpening* opening = DialogStateOf<WarningTextOpening>(dialog);
  if (opening == nullptr) return 0;  // a message before WM_INITDIALOG
  switch (message) {
    case WM_INITDIALOG:
      InitWarningTextDialog(dialog, *opening);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ApplyWarningText(dialog, *opening);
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
