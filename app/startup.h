// The program's entry: start-up and the message loop (the main window's procedure is in
// main_window.h).
#pragma once

#include "platform.h"

// Runs the program over the command-line text that follows its own name; returns the exit code.
int HaltixMain(HINSTANCE instance, char* commandLine);

// Skips the program's own name (quoted or not) and the blanks after it in a full command line.
char* SkipProgramName(char* fullCommandLine);

// The platform's entry into the program: the module and command line of the current process.
extern "C" int HaltixEntry(HINSTANCE instance);
