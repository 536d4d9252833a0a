// What a click on the tray icon does, and the two popup menus it opens.
#pragma once

#include "platform.h"

// The mouse message of a tray notification: press, double click or right press (the identifier is
// not looked at).
void OnTrayNotify(WPARAM identifier, LPARAM mouseMessage);
// A click on the icon: aborts an armed timed exit, arms one in timeout mode, or performs the exit.
void TrayClickAction();
// Set the check marks and greying of each menu from the settings, just before it opens.
void RefreshFullMenu();
void RefreshExitMenu();
// Ends the quick-menu mode (the main window's answer to WM_QUICKMENUDONE).
void EndQuickMenu();
