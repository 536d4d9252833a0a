// The dialog in which the user edits the countdown window's text.
#pragma once

#include "platform.h"

INT_PTR CALLBACK WarningTextDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
