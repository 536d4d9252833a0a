// The countdown window before a timed exit, and its warning text.
#pragma once

#include "platform.h"

// Opens the countdown window (modeless, owned by the main window) showing WarnSeconds.
void OpenCountdownWindow();
void UpdateCountdown();
void CALLBACK OnCountdownTick(HWND window, UINT message, UINT_PTR id, DWORD time);
// WarningText := "Counting down to " and the countdown word of the current exit type.
void MakeWarningText();
INT_PTR CALLBACK CountdownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
