// The few control operations every dialog of the program does: a box ticked or not, a control
// enabled or not.
#pragma once

#include "platform.h"

inline bool IsTicked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

inline void Tick(HWND dialog, int id, bool ticked) {
  CheckDlgButton(dialog, id, ticked ? BST_CHECKED : BST_UNCHECKED);
}

inline void EnableControl(HWND dialog, int id, bool enabled) {
  EnableWindow(GetDlgItem(dialog, id), enabled);
}
