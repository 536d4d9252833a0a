// Prints the controls of a message box in their order (class, id, text), as another thread of the
// program reads them: what a box without an icon holds, and where its text comes.
#include <windows.h>
#include <cstdio>

DWORD WINAPI ReadBox(LPVOID) {
  HWND box = nullptr;
  for (int i = 0; i < 100 && !box; ++i, Sleep(50)) box = FindWindowA("#32770", "Probe");
  FILE* out = std::fopen("probe.txt", "w");
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char kind[64] = {}, text[256] = {};
    GetClassNameA(c, kind, sizeof kind);
    GetWindowTextA(c, text, sizeof text);
    std::fprintf(out, "%s %d \"%s\"%s\n", kind, static_cast<int>(static_cast<short>(GetDlgCtrlID(c))), text,
                 IsWindowVisible(c) ? "" : " [hidden]");
  }
  std::fclose(out);
  PostMessageA(box, WM_COMMAND, IDNO, 0);
  return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CreateThread(nullptr, 0, ReadBox, nullptr, 0, nullptr);
  MessageBoxA(nullptr, "Are you sure?", "Probe", MB_YESNO);
  return 0;
}
