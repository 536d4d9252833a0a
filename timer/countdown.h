// The countdown before an armed exit: its seconds, its one-second tick timer, its window, and the
// warning text the window shows.
#pragma once

#include "platform.h"

// A procedure of the countdown's caller, told when the countdown ends one of its ways.
using CountdownEnd = void (*)();

// Starts the countdown of `seconds`: its one-second tick timer, then its window showing `seconds`,
// one less at each tick. Abort in the window calls `aborted`; the tick that brings the count to
// zero calls `ranOut`, when one is given. When the tick timer cannot be set neither starts and the
// result is false; the count is set all the same, for a caller that counts its seconds through
// UpdateCountdown on a timer of its own.
bool StartCountdown(DWORD seconds, CountdownEnd aborted, CountdownEnd ranOut);
// Kills the tick timer and destroys the window; harmless when neither is there.
void StopCountdown();
// One second less: shown in the window (if it is open), and at zero the caller's `ranOut`.
void UpdateCountdown();
void CALLBACK OnCountdownTick(HWND window, UINT message, UINT_PTR id, DWORD time);
// WarningText := "Counting down to " and the countdown word of the current exit type.
void MakeWarningText();
INT_PTR CALLBACK CountdownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
