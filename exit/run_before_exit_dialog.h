// The Run before exit dialog: the four program slots and the switch that runs them before every exit.
#pragma once

#include "platform.h"

INT_PTR CALLBACK RunBeforeExitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the file dialog for the slot of the Browse button pressed last and puts the file into its edit.
void BrowseForProgram();
// Enables the four edits and Browse buttons while RunBeforeExit is on, disables them otherwise.
void EnableProgramControls();
