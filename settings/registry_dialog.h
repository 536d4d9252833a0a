// The Registry dialog: save or delete the settings, start with Windows, hide Start-menu entries.
#pragma once

#include "platform.h"

// The autorun entry "Haltix 95/98" under the machine's Run key: 1 when it exists, whatever it holds.
int IsAutorunEnabled();
// The current user's Explorer policies: 1 when the value reads as a nonzero 32-bit integer.
int IsNoLogOffSet();
int IsNoCloseSet();

// Each makes its item as asked and returns 1, or returns 0 when the registry refused.
int SetAutorun(int enable);
int SetNoLogOff(int on);
int SetNoClose(int on);

// What one opening of the dialog found: the states probed when it opened, which OK compares the
// boxes with. They are probed again only at the next opening.
struct RegistryDialogState {
  int AutorunInitial;
  int NoLogOffInitial;
  int NoCloseInitial;
};

// WM_INITDIALOG: probes the states into `found`; the boxes show them, "No change" is selected.
void InitRegistryDialog(HWND dialog, RegistryDialogState& found);
// OK: carries out what changed since `found`; 1 when the dialog is to close, 0 when it stays open.
int ApplyRegistryDialog(HWND dialog, const RegistryDialogState& found);

// Opens the dialog modally over `owner` and returns when it has closed.
void OpenRegistryDialog(HWND owner);

INT_PTR CALLBACK RegistryDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
