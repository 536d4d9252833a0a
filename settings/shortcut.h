// The Shortcut dialog and the shell link "Haltix.lnk" that performs the exit with "/n".
#pragma once

#include "platform.h"

// Saves "Haltix.lnk" on the desktop (desktop nonzero) or in the Start menu folder itself;
// 1 when the link file was saved, else 0. Needs COM started on this thread.
int CreateShortcut(int desktop);

// Opens the dialog modally over `owner` and returns when it has closed.
void OpenShortcutDialog(HWND owner);

INT_PTR CALLBACK ShortcutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
