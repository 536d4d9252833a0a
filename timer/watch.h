// The watch: an armed timed exit whose trigger is the end of another program's process.
#pragma once

#include "platform.h"

// Window titles as the watch reads them, with the terminating NUL.
constexpr unsigned WatchTitleSize = 256;

// Called for each window that can be watched; returning false ends the walk.
using ProgramWindowVisitor = bool (*)(HWND window, const char* title, LPARAM value);

// Visits the visible top-level windows of other programs that have a title, in the order the system
// lists them. The program's own windows, the desktop and the taskbar are left out.
void ForEachProgramWindow(ProgramWindowVisitor visit, LPARAM value);

// Opens the process of `window` and arms the watch on it: the "Timed Exit" icon with the tip
// "Waiting for " and `title`, the hotkey released, a one-second check of the process. Returns null
// when armed, else the text that tells why not (nothing is armed then; the caller shows it).
const char* ArmWatch(HWND window, const char* title);

// True while the armed timed exit is a watch, before and after the watched program has ended.
bool WatchArmed();
// Ends the watch and everything armed with it, as a click on the icon does.
void StopWatch();
// The tip of the armed icon: "Waiting for ..." while a watch is armed, else "Timed Exit".
const char* ArmedTip();

void CALLBACK OnWatchTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
