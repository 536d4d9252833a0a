// The main window's identifiers that other folders need: the hotkey it registers and the message
// the tray icon sends it. Kept apart from start-up so that tray/ and timer/ include no start-up.
#pragma once

#include "platform.h"

// Hotkey identifier and tray callback message of the main window.
constexpr int HOTKEY_ID = 4097;
constexpr UINT WM_TRAYNOTIFY = WM_USER + 500;
