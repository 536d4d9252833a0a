// Forced close of the applications of other processes before the end of the session.
#pragma once

#include "platform.h"

// The EnumWindows callback: WM_ENDSESSION to each window of another process; a process whose
// window does not answer in 500 ms gets 500 ms more to end, then is terminated. Always TRUE.
BOOL CALLBACK ForceCloseWindowProc(HWND window, LPARAM value);
