// The About box: the logo, the version, maker and legal lines, and the e-mail and web links.
#pragma once

#include "platform.h"

// Opens the box modally over `owner` and returns when it has closed.
void OpenAboutDialog(HWND owner);

INT_PTR CALLBACK AboutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
