// The Set Hotkey dialog. The check box switches HotkeyFlag at once and the check stores the letter
// it reads, so Cancel undoes neither; only OK registers or releases the hotkey.
#include "hotkey_dialog.h"

#include "core/dialog_controls.h"
#include "core/error_box.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "icon_hotkey/hotkey.h"
#include "resource.h"

namespace {

// The letters the dialog promises, "(A-Z)": a letter of the code page beyond them (an accented
// one) would become a virtual key that no keyboard sends.
bool IsHotkeyLetter(char letter) {
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

void EnableLetterField(HWND dialog) {
  EnableControl(dialog, IDC_HOTKEY_LETTER, SettingsRecord.HotkeyFlag != 0);
}

void InitHotkeyDialog(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_HOTKEY_LETTER, SettingsRecord.HotKey);
  Tick(dialog, IDC_HOTKEY_USE, SettingsRecord.HotkeyFlag != 0);
  EnableLetterField(dialog);
}

void ToggleHotkey(HWND dialog) {
  SettingsRecord.HotkeyFlag = SettingsRecord.HotkeyFlag ? 0 : 1;
  EnableLetterField(dialog);
  if (SettingsRecord.HotkeyFlag) SetDlgItemTextA(dialog, IDC_HOTKEY_LETTER, SettingsRecord.HotKey);
}

// "Ctrl+Alt+Q is in use by another program. Choose another letter."
void TellHotkeyInUse(const char* letter) {
  char text[80];
  CopyText(text, sizeof text, "Ctrl+Alt+");
  AppendText(text, sizeof text, letter);
  AppendText(text, sizeof text, " is in use by another program. Choose another letter.");
  ShowError(text);
}

// Registering the letter releases the one registered before (SetHotkeyActive), so OK leaves one
// hotkey. A letter that another program holds is refused: the letter the user had stays, and so
// does its registration, and the dialog stays open for another letter. While a timed exit is armed
// the hotkey stays released: the letter is taken, and the end of the timed exit registers it.
void AcceptHotkey(HWND dialog) {
  Settings& s = SettingsRecord;
  char previous[HotKeySize];
  CopyText(previous, sizeof previous, s.HotKey);
  if (!ValidateHotkeyLetter(dialog)) return;
  if (!ExitArmed() && !SetHotkeyActive(s.HotkeyFlag != 0)) {
    char refused[HotKeySize];
    CopyText(refused, sizeof refused, s.HotKey);
    CopyText(s.HotKey, HotKeySize, previous);
    TellHotkeyInUse(refused);
    return;
  }
  EndDialog(dialog, 0);
}

void CancelHotkey(HWND dialog) {
  if (ValidateHotkeyLetter(dialog)) EndDialog(dialog, 0);
}

}  // namespace

// The letter is read aside and taken into HotKey only once it is accepted, in upper case (the key's
// code): a refused one leaves the letter the user had for every later registration and save.
bool ValidateHotkeyLetter(HWND dialog) {
  Settings& s = SettingsRecord;
  if (!s.HotkeyFlag) return true;
  char letter[HotKeySize];
  GetDlgItemTextA(dialog, IDC_HOTKEY_LETTER, letter, sizeof letter);
  if (!IsHotkeyLetter(letter[0])) {
    ShowError("Please enter a letter (A-Z)");
    return false;
  }
  CharUpperA(letter);
  CopyText(s.HotKey, HotKeySize, letter);
  return true;
}

void OpenHotkeyDialog(HWND owner) {
  RunModalDialog(DLG_HOTKEY, owner, HotkeyDialog, nullptr);
}

INT_PTR CALLBACK HotkeyDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitHotkeyDialog(dialog);
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_HOTKEY_USE: ToggleHotkey(dialog); break;
        case IDOK: AcceptHotkey(dialog); break;
        case IDCANCEL: CancelHotkey(dialog); break;
        default: break;
      }
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    default:
      break;
  }
  return 0;
}
