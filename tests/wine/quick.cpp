// quick: the programs every replayed session's machine has (C:\TOOLS\TOOL.EXE and the like): no
// window, and an end on its own 1.5 s after the start, as winsim's programs of the machine do.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Sleep(1500);
  return 0;
}
