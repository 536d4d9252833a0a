// The one notification-area icon: add, modify and delete.
#pragma once

#include "platform.h"

// The record size of the notification-icon interface as Windows 95 defines it.
constexpr DWORD TrayRecordSize = 88;

// Adds the icon (not while "/n" or "/f:h" is in force). `tip` may be null for no tip.
void TrayAdd(HWND owner, HICON icon, const char* tip);
// Changes the picture and tip of the icon added before; harmless when there is none.
void TrayModify(HICON icon, const char* tip);
void TrayDelete(HWND owner);
