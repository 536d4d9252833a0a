// The program's entry, its hidden main window and the message loop.
#pragma once

#include "core/main_window.h"
#include "platform.h"

// Runs the program over the command-line text that follows its own name; returns the exit code.
int HaltixMain(HINSTANCE instance, char* commandLine);

// Skips the program's own name (quoted or not) and the blanks after it in a full command line.
char* SkipProgramName(char* fullCommandLine);

// The platform's entry into the program: the module and command line of the current process.
extern "C" int HaltixEntry(HINSTANCE instance);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
