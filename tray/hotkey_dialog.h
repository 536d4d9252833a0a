// The Set Hotkey dialog: whether Ctrl+Alt+letter is on, and its letter.
#pragma once

#include "platform.h"

// Reads the letter field of `dialog` into HotKey while the hotkey is on; "Please enter a letter
// (A-Z)" and false when it holds no letter. Passes without reading while the hotkey is off.
bool ValidateHotkeyLetter(HWND dialog);

INT_PTR CALLBACK HotkeyDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
