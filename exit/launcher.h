// The command line that starts the system's 16-bit launcher on the companion library.
#pragma once

constexpr unsigned LauncherCommandSize = 300;

// "<Windows folder>\RUNDLL.EXE <our folder>\HALTIXDLL.DLL,<entry point>": both by full path, so
// that no Rundll.exe or HaltixDLL.dll in the current folder is taken instead of the system's and
// ours; the library's path in its short form, which has no blanks and is what 16-bit Windows loads.
void MakeLauncherCommand(char* commandLine, unsigned size, const char* entryPoint);
