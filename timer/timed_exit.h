// The timed exit: an exit timer, an optional warning timer, and the state they share.
#pragma once

#include "platform.h"

// Arms the exit timer for the current mode; the outcome shows in ArmedExit. Arming while armed
// (the exit timer or the watch) first stops the earlier timers and the countdown, so there is never
// more than one of each. Nothing is armed while an exit is being performed (ArmingRefused).
void ArmTimedExit();
// Nothing armed: kills the timers, stops the countdown, restores the hotkey and the exit type's
// icon (posted: it comes from the next message loop).
void StopTimedExit();
// The armed exit is due: everything armed is stopped and the exit is performed. False while the
// exit waits for the answer to the question that is up; otherwise the caller, with "/n", then ends
// the program (also after a declined exit). Called by the exit timer's procedure, and by the watch
// once its program has ended and its countdown has run out.
bool PerformArmedExit();
// The icon of an armed exit: the "Timed Exit" picture with `tip`.
void ShowArmedIcon(const char* tip);
// Parses AtValue into AtHour/AtMinute/AtSecond and sets ExitDelayMs to the next such clock time.
bool ComputeAtTimeDelay();
// Reads a clock time as the user writes it (hhmmss, hh:mm or hh:mm:ss) into AtValue as hhmmss.
// False, and AtValue unchanged, for a text of another form; the hour and minute ranges are
// ComputeAtTimeDelay's.
bool ReadClockTime(const char* text);
void ArmWarning();

void CALLBACK OnExitTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
// Starts the countdown of WarnSeconds (neither its timer nor its window when the timer cannot be
// set; the exit still comes on time).
void CALLBACK OnWarningTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
