// The Run before exit dialog: the four program slots and the switch that runs them before every exit.
#pragma once

#include "platform.h"

// Opens the dialog modally over `owner` and returns when it has closed.
void OpenRunBeforeExitDialog(HWND owner);

INT_PTR CALLBACK RunBeforeExitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the file dialog for the slot (1 to 4) of the Browse button pressed in `dialog` and puts the
// file into that slot's edit. The dialog and the slot travel as arguments: nothing of an open
// dialog is kept beside it.
void BrowseForProgram(HWND dialog, unsigned browseSlot);
// Enables the four edits and Browse buttons of `dialog` while RunBeforeExit is on, disables them
// otherwise.
void EnableProgramControls(HWND dialog);
