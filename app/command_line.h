// The command-line options.
#pragma once

// Applies the options of the lower-case `commandLine` over the stored settings (loaded here unless
// "/z" is given). Returns false after showing the error that refuses the start.
bool ParseCommandLine(const char* commandLine);

// True when "/?" occurs anywhere in the command-line text.
bool AsksForOptionList(const char* commandLine);
// The box that lists every option with an example.
void ShowOptionList();
