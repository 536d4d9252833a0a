// The few control operations every dialog of the program does: a box ticked or not, a control
// enabled or not; and the state of one opening, kept with the dialog.
#pragma once

#include "core/settings_record.h"
#include "platform.h"

inline bool IsTicked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

inline void Tick(HWND dialog, int id, bool ticked) {
  CheckDlgButton(dialog, id, ticked ? BST_CHECKED : BST_UNCHECKED);
}

inline void EnableControl(HWND dialog, int id, bool enabled) {
  EnableWindow(GetDlgItem(dialog, id), enabled);
}

// What one opening of a dialog owns travels with the dialog: the opener keeps it on its stack and
// passes its address as DialogBoxParamA's parameter, WM_INITDIALOG keeps that in the dialog's user
// word, and every later message reads it back. Two openings never share it, and it ends with the
// opener's call.
inline void KeepDialogState(HWND dialog, LPARAM state) {
  SetWindowLongPtrA(dialog, DWLP_USER, state);
}

// The state kept at WM_INITDIALOG; null for the messages that come before it.
template <typename State>
State* DialogStateOf(HWND dialog) {
  return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Opens the program's dialog template `templateId` modally over `owner`, with `state` (what this
// opening owns, or null when the dialog keeps nothing of its own) for its WM_INITDIALOG, and returns
// when it has closed. Its result is not used.
inline void RunModalDialog(int templateId, HWND owner, DLGPROC procedure, void* state) {
  DialogBoxParamA(SettingsRecord.AppInstance, MAKEINTRESOURCEA(templateId), owner, procedure,
                  reinterpret_cast<LPARAM>(state));
}
