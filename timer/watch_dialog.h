// The Exit when a program ends dialog.
#pragma once

#include "platform.h"

INT_PTR CALLBACK WatchDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
