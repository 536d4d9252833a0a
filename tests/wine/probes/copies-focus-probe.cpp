// A probe of the focus of a program whose box is not in front: the probe shows a box, starts a
// second copy of itself that shows a box of its own, and prints, for each copy's thread, the
// window with the focus and the active window (GetGUIThreadInfo, as the replay's trace reads
// `[focus]`) and which box is in front; then it answers the second copy's box and prints the
// first copy's again once the second copy has ended. Run: copies-focus-probe.sh
#include <windows.h>
#include <stdio.h>
#include <string.h>

static DWORD mainThread;

static const char* Name(HWND window) {
  if (window == nullptr) return "none";
  char title[64] = "", kind[32] = "";
  HWND top = GetAncestor(window, GA_ROOT);
  GetWindowTextA(top, title, sizeof title);
  GetClassNameA(window, kind, sizeof kind);
  static char text[128];
  wsprintfA(text, "%s in \"%s\"", kind, title);
  return text;
}

static void Describe(FILE* out, const char* who, DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(thread, &info)) {
    fprintf(out, "%s: no thread information\n", who);
    return;
  }
  fprintf(out, "%s: focus=%s", who, Name(info.hwndFocus));
  fprintf(out, " active=%s\n", Name(info.hwndActive));
}

static DWORD WINAPI Watch(LPVOID) {
  Sleep(1500);
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  char line[MAX_PATH + 16];
  wsprintfA(line, "\"%s\" second", path);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  HWND second = nullptr;
  for (int i = 0; i < 100 && !second; ++i, Sleep(50)) second = FindWindowA("#32770", "Second copy");
  Sleep(1500);
  FILE* out = fopen("probe.txt", "w");
  fprintf(out, "in front: %s\n", Name(GetForegroundWindow()));
  Describe(out, "first copy, its box not in front", mainThread);
  Describe(out, "second copy, its box in front", GetWindowThreadProcessId(second, nullptr));
  PostMessageA(second, WM_COMMAND, IDOK, 0);
  WaitForSingleObject(process.hProcess, 5000);
  Sleep(1000);
  fprintf(out, "after the second copy's box was answered and the copy ended, in front: %s\n",
          Name(GetForegroundWindow()));
  Describe(out, "first copy", mainThread);
  fclose(out);
  PostMessageA(FindWindowA("#32770", "First copy"), WM_COMMAND, IDOK, 0);
  return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (strstr(commandLine, "second")) {
    MessageBoxA(nullptr, "second", "Second copy", MB_OK);
    return 0;
  }
  mainThread = GetCurrentThreadId();
  CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
  MessageBoxA(nullptr, "first", "First copy", MB_OK);
  Sleep(500);
  return 0;
}
