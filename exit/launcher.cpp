// The launcher command line for restart and exit to MS-DOS, with full paths on both sides.
#include "launcher.h"

#include "core/settings_record.h"
#include "core/text.h"

namespace {

constexpr unsigned PathSize = 260;

// The folder of a path with its final backslash, cut after that backslash.
void CutToFolder(char* path) {
  unsigned end = 0;
  for (unsigned i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '\\') end = i + 1;
  }
  path[end] = '\0';
}

}  // namespace

void MakeLauncherCommand(char* commandLine, unsigned size, const char* entryPoint) {
  char windows[PathSize];
  UINT windowsLength = GetWindowsDirectoryA(windows, sizeof windows);
  if (windowsLength == 0 || windowsLength >= sizeof windows) windows[0] = '\0';

  char library[PathSize];
  DWORD moduleLength = GetModuleFileNameA(SettingsRecord.AppInstance, library, sizeof library);
  if (moduleLength == 0 || moduleLength >= sizeof library) library[0] = '\0';
  CutToFolder(library);
  AppendText(library, sizeof library, "HaltixDLL.dll");
  char shortLibrary[PathSize];
  DWORD shortLength = GetShortPathNameA(library, shortLibrary, sizeof shortLibrary);
  const char* libraryPath = (shortLength != 0 && shortLength < sizeof shortLibrary) ? shortLibrary
                                                                                     : library;

  CopyText(commandLine, size, windows);
  if (windows[0] != '\0') AppendText(commandLine, size, "\\");
  AppendText(commandLine, size, "Rundll.exe ");
  AppendText(commandLine, size, libraryPath);
  AppendText(commandLine, size, ",");
  AppendText(commandLine, size, entryPoint);
}
