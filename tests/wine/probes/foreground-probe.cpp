// The program in front ("first") starts a helper without a window, which a second later starts a
// program that shows a window ("second"); prints which window is in front then. The helper was not
// in front when it started "second", so Windows 98's foreground rules keep "first" in front.
#include <windows.h>
#include <cstdio>
#include <cstring>

void StartSelf(const char* role, PROCESS_INFORMATION& process) {
  char self[MAX_PATH], line[MAX_PATH + 16];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::snprintf(line, sizeof line, "\"%s\" %s", self, role);
  STARTUPINFOA startup = {sizeof startup};
  CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  PROCESS_INFORMATION process = {};
  if (std::strstr(commandLine, "helper")) {
    Sleep(1000);
    StartSelf("second", process);
    return 0;
  }
  bool second = std::strstr(commandLine, "second") != nullptr;
  HWND window = CreateWindowA("STATIC", second ? "second" : "first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200,
                              100, nullptr, nullptr, instance, nullptr);
  if (second) return Sleep(3000), 0;
  SetForegroundWindow(window);
  StartSelf("helper", process);
  Sleep(2500);
  char front[64] = {};
  GetWindowTextA(GetForegroundWindow(), front, sizeof front);
  FILE* out = std::fopen("probe.txt", "w");
  std::fprintf(out, "in front after a helper not in front started the second program: %s\n", front);
  std::fclose(out);
  return 0;
}
