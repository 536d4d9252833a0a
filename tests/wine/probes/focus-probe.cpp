// Which window is active and has the focus after the upper of two dialogs closes by its close box.
// A hidden main window (WS_SYSMENU, as the program's) owns dialog A; while A is up, dialog B opens
// and is closed by WM_SYSCOMMAND SC_CLOSE. Varied: B's owner (the main window, as the program's
// menu commands give it, or A), how B ends (EndDialog in a modal dialog, DestroyWindow in a
// modeless one), SetForegroundWindow on the main window before B opens (what the icon's menu does),
// and a visible window of another program present beneath A. Prints one line per case: the
// foreground window, the active window and the focus window, by name, and whether the main window
// is enabled (A keeps it disabled). Run: focus-probe.sh
#include <windows.h>
#include <cstdio>
#include <cstring>

namespace {

FILE* out;
HWND mainWindow, dialogA, dialogB, other;
bool ownedByA, modal, menuForeground;
char result[160];

WORD templateA[256], templateB[256];

WORD* Aligned(WORD* p) { return reinterpret_cast<WORD*>((reinterpret_cast<ULONG_PTR>(p) + 3) & ~3); }

WORD* Text(WORD* p, const char* text) {
  while (*text) *p++ = static_cast<WORD>(*text++);
  *p++ = 0;
  return p;
}

// A dialog titled TITLE with a default OK button and a Cancel button, at X.
void BuildTemplate(WORD* base, const char* title, short x) {
  DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(base);
  t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t->cdit = 2;
  t->x = x;
  t->y = 20;
  t->cx = 120;
  t->cy = 50;
  WORD* p = reinterpret_cast<WORD*>(t + 1);
  *p++ = 0;  // menu
  *p++ = 0;  // class
  p = Text(p, title);
  const struct { DWORD style; short x; WORD id; const char* text; } buttons[] = {
      {BS_DEFPUSHBUTTON, 5, IDOK, "OK"}, {BS_PUSHBUTTON, 60, IDCANCEL, "Cancel"}};
  for (const auto& button : buttons) {
    p = Aligned(p);
    DLGITEMTEMPLATE* item = reinterpret_cast<DLGITEMTEMPLATE*>(p);
    item->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | button.style;
    item->x = button.x;
    item->y = 25;
    item->cx = 50;
    item->cy = 14;
    item->id = button.id;
    p = reinterpret_cast<WORD*>(item + 1);
    *p++ = 0xFFFF;
    *p++ = 0x80;
    p = Text(p, button.text);
    *p++ = 0;  // no creation data
  }
}

void Name(HWND window, char* name, std::size_t size) {
  if (window == nullptr) std::snprintf(name, size, "none");
  else if (window == mainWindow) std::snprintf(name, size, "main");
  else if (window == dialogA) std::snprintf(name, size, "A");
  else if (window == other) std::snprintf(name, size, "other");
  else if (GetParent(window) == dialogA) std::snprintf(name, size, "A's %s", GetDlgCtrlID(window) == IDOK ? "OK" : "Cancel");
  else {
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    std::snprintf(name, size, "a %s", cls);
  }
}

void Record() {
  char front[64], active[64], focus[64];
  Name(GetForegroundWindow(), front, sizeof front);
  Name(GetActiveWindow(), active, sizeof active);
  Name(GetFocus(), focus, sizeof focus);
  std::snprintf(result, sizeof result, "foreground=%s active=%s focus=%s (main %s)", front, active, focus,
                IsWindowEnabled(mainWindow) ? "enabled" : "disabled");
}

INT_PTR CALLBACK ProcB(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    dialogB = dialog;
    SetTimer(dialog, 3, 300, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER && wParam == 3) {
    KillTimer(dialog, 3);
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  if (message == WM_CLOSE) {
    if (modal) EndDialog(dialog, 0);
    else DestroyWindow(dialog);
  }
  return FALSE;
}

void OpenB() {
  if (menuForeground) SetForegroundWindow(mainWindow);
  HWND owner = ownedByA ? dialogA : mainWindow;
  DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(templateB);
  if (modal) {
    DialogBoxIndirectParamA(nullptr, t, owner, ProcB, 0);
    return;
  }
  t->style |= WS_VISIBLE;
  HWND b = CreateDialogIndirectParamA(nullptr, t, owner, ProcB, 0);
  t->style &= ~WS_VISIBLE;
  MSG message;
  while (IsWindow(b) && GetMessageA(&message, nullptr, 0, 0)) {
    if (!IsDialogMessageA(b, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

INT_PTR CALLBACK ProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    dialogA = dialog;
    SetTimer(dialog, 1, 300, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER && wParam == 1) {
    KillTimer(dialog, 1);
    OpenB();
    SetTimer(dialog, 2, 300, nullptr);
  }
  if (message == WM_TIMER && wParam == 2) {
    KillTimer(dialog, 2);
    Record();
    EndDialog(dialog, 0);
  }
  return FALSE;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Another program: one visible top-level window, for as long as it runs.
int RunOther(HINSTANCE instance) {
  CreateWindowA("STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 100, nullptr, nullptr, instance,
                nullptr);
  DWORD until = GetTickCount() + 50000;
  MSG message;
  while (GetTickCount() < until) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(20);
  }
  return 0;
}

bool StartOther(PROCESS_INFORMATION& process) {
  char self[MAX_PATH], line[MAX_PATH + 16];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::snprintf(line, sizeof line, "\"%s\" other", self);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return false;
  for (int tries = 0; tries < 100 && other == nullptr; ++tries) {
    Sleep(50);
    other = FindWindowA("STATIC", "other");
  }
  return other != nullptr;
}

void RunCase(HINSTANCE instance) {
  mainWindow = CreateWindowExA(0, "ProbeMain", "ProbeMain", WS_SYSMENU, 0, 0, 100, 100, nullptr, nullptr, instance,
                               nullptr);
  dialogA = dialogB = nullptr;
  result[0] = 0;
  DialogBoxIndirectParamA(instance, reinterpret_cast<DLGTEMPLATE*>(templateA), mainWindow, ProcA, 0);
  std::fprintf(out, "B owned by %s, %s, %s, %s: %s\n", ownedByA ? "A" : "main",
               modal ? "modal, EndDialog" : "modeless, DestroyWindow",
               menuForeground ? "main set in front first" : "main not set in front",
               other ? "other program's window" : "no other window", result);
  DestroyWindow(mainWindow);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (std::strstr(commandLine, "other")) return RunOther(instance);
  out = std::fopen("probe.txt", "w");
  WNDCLASSA mainClass = {};
  mainClass.lpfnWndProc = MainProc;
  mainClass.hInstance = instance;
  mainClass.lpszClassName = "ProbeMain";
  RegisterClassA(&mainClass);
  BuildTemplate(templateA, "A", 20);
  BuildTemplate(templateB, "B", 60);
  PROCESS_INFORMATION process = {};
  for (int withOther = 0; withOther < 2; ++withOther) {
    if (withOther && !StartOther(process)) {
      std::fprintf(out, "the other program's window did not come\n");
      break;
    }
    for (int owner = 0; owner < 2; ++owner)
      for (int ending = 0; ending < 2; ++ending)
        for (int front = 0; front < 2; ++front) {
          ownedByA = owner == 1;
          modal = ending == 0;
          menuForeground = front == 1;
          RunCase(instance);
        }
  }
  if (process.hProcess) TerminateProcess(process.hProcess, 0);
  std::fclose(out);
  return 0;
}
