// Opens a popup menu with an enabled and a greyed item and presses the greyed item's letter, as a
// user does: prints whether the menu is still open afterwards and what command the window got.
#include <windows.h>
#include <cstdio>

UINT command = 0;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) command = LOWORD(wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI PressGreyedLetter(LPVOID) {
  HWND menu = nullptr;
  for (int i = 0; i < 100 && !menu; ++i, Sleep(50)) menu = FindWindowA("#32768", nullptr);
  Sleep(300);
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = 'G';
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
  Sleep(700);
  bool open = menu && IsWindowVisible(menu);
  FILE* out = std::fopen("probe.txt", "w");
  std::fprintf(out, "after the greyed item's letter: menu open=%d, command=%u\n", open ? 1 : 0, command);
  std::fclose(out);
  if (open) keybd_event(VK_ESCAPE, 0, 0, 0), keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
  return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA type = {};
  type.lpfnWndProc = Proc;
  type.hInstance = instance;
  type.lpszClassName = "MenuProbe";
  RegisterClassA(&type);
  HWND window = CreateWindowA("MenuProbe", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                              nullptr, instance, nullptr);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 21, "&First");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 22, "&Greyed");
  SetForegroundWindow(window);
  CreateThread(nullptr, 0, PressGreyedLetter, nullptr, 0, nullptr);
  TrackPopupMenuEx(menu, 0, 150, 150, window, nullptr);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  Sleep(1200);
  return 0;
}
