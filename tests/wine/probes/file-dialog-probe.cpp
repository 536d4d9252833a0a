// Prints the controls of the open-file dialog that the Browse button's record gets (no hook, no
// template, OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS, "*.*" in the buffer), in their order
// (class, id, text, hidden, disabled), as another thread of the program reads them; and whether the
// name field is a plain edit (1152) or a combo box (1148).
#include <windows.h>
#include <commdlg.h>
#include <cstdio>

DWORD WINAPI ReadDialog(LPVOID) {
  HWND dialog = nullptr;
  for (int i = 0; i < 200 && !dialog; ++i, Sleep(50)) dialog = FindWindowA("#32770", "Open");
  FILE* out = std::fopen("probe.txt", "w");
  if (dialog == nullptr) {
    std::fprintf(out, "no dialog \"Open\"\n");
    std::fclose(out);
    return 0;
  }
  Sleep(500);  // the dialog fills its controls after it shows
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char kind[64] = {}, text[256] = {};
    GetClassNameA(c, kind, sizeof kind);
    GetWindowTextA(c, text, sizeof text);
    LONG style = GetWindowLongA(c, GWL_STYLE);
    std::fprintf(out, "%s %d \"%s\"%s%s\n", kind, static_cast<int>(static_cast<short>(GetDlgCtrlID(c))), text,
                 (style & WS_VISIBLE) ? "" : " [hidden]", (style & WS_DISABLED) ? " [disabled]" : "");
  }
  std::fprintf(out, "name field: edit 1152 %s, combo 1148 %s\n", GetDlgItem(dialog, 1152) ? "present" : "absent",
               GetDlgItem(dialog, 1148) ? "present" : "absent");
  std::fclose(out);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char file[MAX_PATH] = "*.*";
  OPENFILENAMEA record = {};
  record.lStructSize = 76;  // the record of Windows 95 and 98
  record.lpstrFilter = "All Files\0;*.*\0";
  record.nFilterIndex = 1;
  record.lpstrFile = file;
  record.nMaxFile = sizeof file;
  record.Flags = OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS;
  // Loaded at run time, as the program does.
  using OpenFileName = BOOL(WINAPI*)(OPENFILENAMEA*);
  auto open = reinterpret_cast<OpenFileName>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("COMDLG32.DLL"), "GetOpenFileNameA")));
  if (open == nullptr) return 1;
  CreateThread(nullptr, 0, ReadDialog, nullptr, 0, nullptr);
  open(&record);
  return 0;
}
