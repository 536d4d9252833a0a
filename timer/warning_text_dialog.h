// The dialog in which the user edits the countdown window's text.
#pragma once

#include "platform.h"

// Opens the dialog modally over `owner` and returns when it has closed.
void OpenWarningTextDialog(HWND owner);

INT_PTR CALLBACK WarningTextDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
