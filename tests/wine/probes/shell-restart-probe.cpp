// Adds a notification icon, then asks the shell to end as a shell restart does (WM_QUIT posted to
// the top-level "Progman" window, then explorer.exe started with WinExec), and prints what is there
// after each step: the "Progman" and "Shell_TrayWnd" windows and their processes, and whether the
// notification area still takes a change of the icon (NIM_MODIFY). Runs in a desktop with a taskbar.
#include <windows.h>
#include <shellapi.h>
#include <cstdio>

FILE* out;

void Show(const char* when) {
  HWND progman = FindWindowA("Progman", nullptr);
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  DWORD progmanPid = 0, trayPid = 0;
  if (progman) GetWindowThreadProcessId(progman, &progmanPid);
  if (tray) GetWindowThreadProcessId(tray, &trayPid);
  std::fprintf(out, "%s: Progman %s (process %lu), Shell_TrayWnd %s (process %lu)\n", when,
               progman ? "found" : "none", progmanPid, tray ? "found" : "none", trayPid);
}

bool ModifyIcon(HWND owner, const char* tip) {
  NOTIFYICONDATAA icon = {};
  icon.cbSize = 88;
  icon.hWnd = owner;
  icon.uID = 1;
  icon.uFlags = NIF_TIP;
  lstrcpynA(icon.szTip, tip, sizeof icon.szTip);
  return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  out = std::fopen("probe.txt", "w");
  for (int i = 0; i < 100 && !FindWindowA("Shell_TrayWnd", nullptr); ++i) Sleep(100);
  HWND owner = CreateWindowA("STATIC", "probe", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  NOTIFYICONDATAA icon = {};
  icon.cbSize = 88;
  icon.hWnd = owner;
  icon.uID = 1;
  icon.uFlags = NIF_ICON | NIF_TIP;
  icon.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  lstrcpynA(icon.szTip, "Probe", sizeof icon.szTip);
  std::fprintf(out, "icon added: %d\n", Shell_NotifyIconA(NIM_ADD, &icon) != FALSE);
  Show("before");
  HWND progman = FindWindowA("Progman", nullptr);
  if (progman) PostMessageA(progman, WM_QUIT, 0, 0);
  Sleep(2000);
  Show("2 s after WM_QUIT to Progman");
  std::fprintf(out, "old Progman window still there: %d\n", progman && IsWindow(progman));
  std::fprintf(out, "icon modified after WM_QUIT: %d\n", ModifyIcon(owner, "after quit"));
  UINT started = WinExec("explorer.exe", SW_SHOW);
  Sleep(3000);
  Show("3 s after WinExec explorer.exe");
  std::fprintf(out, "WinExec gave %u; icon modified after it: %d\n", started, ModifyIcon(owner, "after start"));
  HWND folder = FindWindowA("ExploreWClass", nullptr);
  if (!folder) folder = FindWindowA("CabinetWClass", nullptr);
  std::fprintf(out, "a folder window opened: %d\n", folder != nullptr);
  if (folder) PostMessageA(folder, WM_CLOSE, 0, 0);
  Shell_NotifyIconA(NIM_DELETE, &icon);
  std::fclose(out);
  return 0;
}
