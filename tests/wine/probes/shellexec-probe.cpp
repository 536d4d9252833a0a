// Runs names that cannot be run through ShellExecuteExA as the program's "Run before exit" does
// (SEE_MASK_NOCLOSEPROCESS only, so the shell reports its own errors), and prints for each the
// result, the last error, hInstApp and the box the shell showed (its caption and its texts), which
// another thread reads and closes.
#include <windows.h>
#include <shellapi.h>
#include <cstdio>
#include <string>

FILE* out;
volatile bool running = true;

std::string Escaped(const char* text) {
  std::string result;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    char hex[8];
    if (*c == '\r') result += "\\r";
    else if (*c == '\n') result += "\\n";
    else if (*c >= 0x20 && *c <= 0x7e) result += static_cast<char>(*c);
    else std::snprintf(hex, sizeof hex, "\\x%02x", *c), result += hex;
  }
  return result;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  char kind[16] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  GetClassNameA(window, kind, sizeof kind);
  if (pid == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpA(kind, "#32770") == 0) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI CloseBoxes(LPVOID) {
  while (running) {
    HWND box = nullptr;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
    if (box) {
      char text[512] = {};
      GetWindowTextA(box, text, sizeof text);
      std::fprintf(out, "  box \"%s\"", Escaped(text).c_str());
      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        GetWindowTextA(c, text, sizeof text);
        if (text[0]) std::fprintf(out, " \"%s\"", Escaped(text).c_str());
      }
      std::fprintf(out, "\n");
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      Sleep(300);
    }
    Sleep(50);
  }
  return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  out = std::fopen("probe.txt", "w");
  CloseHandle(CreateFileA("C:\\probe.zzq", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  HWND owner = CreateWindowA("STATIC", "probe", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  CreateThread(nullptr, 0, CloseBoxes, nullptr, 0, nullptr);
  const char* names[] = {"\x0b", "\xb1:", "Q:\\none.txt", "C:\\NOPE\\none.txt", "C:\\none.txt",
                         "none", "C:\\probe.zzq", "a|b", "C:"};
  for (const char* name : names) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = 60;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = owner;
    info.lpFile = name;
    info.nShow = SW_SHOWNORMAL;
    SetLastError(0);
    BOOL done = ShellExecuteExA(&info);
    DWORD error = GetLastError();
    Sleep(800);
    std::fprintf(out, "\"%s\": result %d, last error %lu, hInstApp %lu\n", Escaped(name).c_str(), done, error,
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(info.hInstApp)));
    if (info.hProcess) TerminateProcess(info.hProcess, 0), CloseHandle(info.hProcess);
  }
  running = false;
  Sleep(200);
  std::fclose(out);
  return 0;
}
