// The yardstick of startup-bench.sh: a minimal tray program, one hidden window and one icon in
// the notification area, nothing else. It imports only KERNEL32, USER32 and SHELL32 and carries no
// C runtime, so what it costs to start and to stay resident is what any tray program costs.
// WM_CLOSE to its window removes the icon and ends it.
#include <windows.h>
#include <shellapi.h>

namespace {

constexpr char ClassName[] = "HaltixTrayBaseline";
constexpr UINT IconId = 1;
constexpr UINT IconMessage = WM_APP + 1;
constexpr DWORD IconRecordSize = 88;  // the record as Windows 95 defines it

// Globals, so that nothing needs the memset a zeroed local record would call.
WNDCLASSA windowClass;
NOTIFYICONDATAA icon;

LRESULT CALLBACK BaselineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    Shell_NotifyIconA(NIM_DELETE, &icon);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" void BaselineStart() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  windowClass.lpfnWndProc = BaselineProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = ClassName;
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, ClassName, ClassName, WS_SYSMENU, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);

  icon.cbSize = IconRecordSize;
  icon.hWnd = window;
  icon.uID = IconId;
  icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  icon.uCallbackMessage = IconMessage;
  icon.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  const char tip[] = "Tray baseline";
  for (unsigned i = 0; i < sizeof tip; ++i) icon.szTip[i] = tip[i];
  Shell_NotifyIconA(NIM_ADD, &icon);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  ExitProcess(0);
}
