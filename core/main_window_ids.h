// The main window's identifiers that other folders need: the hotkey it registers and its private
// messages. Kept in the base so that icon_hotkey/ and timer/ include nothing of app/.
#pragma once

#include "platform.h"

// Hotkey identifier and tray callback message of the main window.
constexpr int HOTKEY_ID = 4097;
constexpr UINT WM_TRAYNOTIFY = WM_USER + 500;

// Posted to the main window after the Shift+click menu has closed. It arrives after the command the
// menu posted, if any, and ends the quick-menu mode that lets only that command perform the exit.
constexpr UINT WM_QUICKMENUDONE = WM_USER + 501;
