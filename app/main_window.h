// The hidden main window's procedure.
#pragma once

#include "core/main_window_ids.h"
#include "platform.h"

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
