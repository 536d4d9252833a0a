// The Set Hotkey dialog: whether Ctrl+Alt+letter is on, and its letter.
#pragma once

#include "platform.h"

// Takes the letter field of `dialog` into HotKey, in upper case, while the hotkey is on; "Please
// enter a letter (A-Z)" and false, with HotKey unchanged, when it holds none of A to Z. Passes
// without reading while the hotkey is off.
bool ValidateHotkeyLetter(HWND dialog);

// Opens the dialog modally over `owner` and returns when it has closed.
void OpenHotkeyDialog(HWND owner);

INT_PTR CALLBACK HotkeyDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
