// The Timed Exit Options dialog: timeout, clock time or no timed exit, and the countdown warning.
#pragma once

#include "platform.h"

// Opens the dialog modally over `owner` and returns when it has closed.
void OpenTimedExitDialog(HWND owner);

INT_PTR CALLBACK TimedExitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The field operations: each shows a stored value in its edit, as six characters at most, or
// clears edits.
void FillTimeoutField(HWND dialog);
void FillAtTimeField(HWND dialog);
void FillWarningField(HWND dialog);
void ClearTimeFields(HWND dialog);

// The OK handler: writes the choices into the settings, arms a clock-time exit, and returns false
// (after "Invalid time") when a value is refused; the dialog then stays open.
bool ApplyTimedExitDialog(HWND dialog);
