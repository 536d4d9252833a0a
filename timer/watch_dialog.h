// The Exit when a program ends dialog.
#pragma once

#include "platform.h"

// Opens the dialog modally over `owner` and returns when it has closed.
void OpenWatchDialog(HWND owner);

INT_PTR CALLBACK WatchDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
