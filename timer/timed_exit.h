// The timed exit: an exit timer, an optional warning timer, and the state they share.
#pragma once

#include "platform.h"

// Arms the exit timer for the current mode; the outcome shows in TimerRunning. Arming while armed
// first stops the earlier timers, so there is never more than one of each. Nothing is armed while
// an exit is being performed (ArmingRefused).
void ArmTimedExit();
// Kills the timers, closes the countdown, restores the hotkey and the exit type's icon.
void StopTimedExit();
// Parses AtValue into AtHour/AtMinute/AtSecond and sets ExitDelayMs to the next such clock time.
bool ComputeAtTimeDelay();
// Reads a clock time as the user writes it (hhmmss, hh:mm or hh:mm:ss) into AtValue as hhmmss.
// False, and AtValue unchanged, for a text of another form; the hour and minute ranges are
// ComputeAtTimeDelay's.
bool ReadClockTime(const char* text);
void ArmWarning();

void CALLBACK OnExitTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
void CALLBACK OnWarningTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
// Starts the countdown of WarnSeconds: its one-second timer, then its window (neither when the
// timer cannot be set; the exit still comes on time).
void StartCountdown();
