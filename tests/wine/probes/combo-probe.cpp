// Drops the open-file dialog's filter combo box (1136) with a click, as a user does, and prints
// what is on screen while its list is down (the list's class, caption and owner, the foreground
// window) and what each following action does to the list and to the dialog: a click on another
// control (the name field, Cancel), on the combo box again, on an entry of the list, on the close
// box; Esc, Enter, Down, Tab, F4, Alt+Down; a second's wait. Each action starts from a freshly dropped
// list. The dialog gets two filters so that a change of the selection shows.
#include <windows.h>
#include <commdlg.h>
#include <cstdio>
#include <string>

FILE* out;
HWND dialog;

std::string ClassOf(HWND window) {
  char name[64] = {};
  if (window) GetClassNameA(window, name, sizeof name);
  return name;
}

HWND DroppedList() {
  HWND found = nullptr;
  for (HWND w = GetTopWindow(nullptr); w && !found; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w) && ClassOf(w) == "ComboLBox") found = w;
  return found;
}

void Send(std::initializer_list<INPUT> inputs) {
  INPUT list[8];
  UINT n = 0;
  for (INPUT input : inputs) list[n++] = input;
  SendInput(n, list, sizeof(INPUT));
  Sleep(400);
}

INPUT Mouse(DWORD flags, int x, int y) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return input;
}

void ClickAt(POINT at) {
  Send({Mouse(0, at.x, at.y), Mouse(MOUSEEVENTF_LEFTDOWN, at.x, at.y), Mouse(MOUSEEVENTF_LEFTUP, at.x, at.y)});
  Sleep(GetDoubleClickTime() + 100);  // the next click is not a double click
}

POINT Centre(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

INPUT Key(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

HWND Combo() { return GetDlgItem(dialog, 1136); }

void Report(const char* what) {
  HWND list = DroppedList();
  HWND focus = nullptr;
  GUITHREADINFO info = {sizeof info};
  if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) focus = info.hwndFocus;
  std::fprintf(out, "%s: list %s, dialog %s, foreground %s, focus %s %d, selection %d\n", what,
               list ? "down" : "up", IsWindow(dialog) ? "open" : "gone", ClassOf(GetForegroundWindow()).c_str(),
               ClassOf(focus).c_str(), focus ? static_cast<int>(static_cast<short>(GetDlgCtrlID(focus))) : 0,
               static_cast<int>(SendMessageA(Combo(), CB_GETCURSEL, 0, 0)));
  std::fflush(out);
}

bool Drop() {
  if (!DroppedList()) ClickAt(Centre(Combo()));
  return DroppedList() != nullptr;
}

void CloseList() {
  if (DroppedList()) Send({Key(VK_ESCAPE, false), Key(VK_ESCAPE, true)});
}

HWND NameField() {
  HWND name = GetDlgItem(dialog, 1152);
  if (name && IsWindowVisible(name)) return name;
  for (HWND inner = GetDlgItem(dialog, 1148); inner; inner = GetWindow(inner, GW_CHILD))
    if (ClassOf(inner) == "Edit") return inner;
  return nullptr;
}

POINT CloseBox() {
  RECT rect;
  GetWindowRect(dialog, &rect);
  for (int dx = 4; dx < 40; dx += 2)
    for (int dy = 4; dy < GetSystemMetrics(SM_CYCAPTION) + 6; dy += 3) {
      POINT point = {rect.right - dx, rect.top + dy};
      if (SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) == HTCLOSE) return point;
    }
  return {0, 0};
}

DWORD WINAPI Probe(LPVOID) {
  for (int i = 0; i < 200 && !dialog; ++i, Sleep(50)) dialog = FindWindowA("#32770", "Open");
  out = std::fopen("probe.txt", "w");
  if (dialog == nullptr) {
    std::fprintf(out, "no dialog \"Open\"\n");
    std::fclose(out);
    return 0;
  }
  Sleep(800);
  Report("before");
  if (!Drop()) {
    std::fprintf(out, "a click on 1136 dropped no list\n");
  } else {
    HWND list = DroppedList();
    char text[64] = {};
    GetWindowTextA(list, text, sizeof text);
    HWND owner = GetWindow(list, GW_OWNER);
    std::fprintf(out, "dropped: class %s caption \"%s\", parent %s, owner %s, root %s, style %08lx exstyle %08lx\n",
                 ClassOf(list).c_str(), text, ClassOf(GetParent(list)).c_str(), ClassOf(owner).c_str(),
                 ClassOf(GetAncestor(list, GA_ROOT)).c_str(), GetWindowLongA(list, GWL_STYLE),
                 GetWindowLongA(list, GWL_EXSTYLE));
    std::fprintf(out, "dropped: list in front of the dialog %d, same process %d\n",
                 [&] {
                   for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                     if (w == list) return 1;
                     if (w == dialog) return 0;
                   }
                   return 0;
                 }(),
                 GetWindowThreadProcessId(list, nullptr) == GetWindowThreadProcessId(dialog, nullptr));
    Report("dropped");
    Sleep(1250);
    Report("after a second");
    ClickAt(Centre(NameField()));
    Report("click on the name field");
    CloseList();
    Drop();
    ClickAt(Centre(Combo()));
    Report("click on 1136 again");
    CloseList();
    Drop();
    Send({Key(VK_ESCAPE, false), Key(VK_ESCAPE, true)});
    Report("Esc");
    CloseList();
    Drop();
    Send({Key(VK_DOWN, false), Key(VK_DOWN, true)});
    Report("Down");
    Send({Key(VK_RETURN, false), Key(VK_RETURN, true)});
    Report("then Enter");
    CloseList();
    Drop();
    Send({Key(VK_F4, false), Key(VK_F4, true)});
    Report("F4");
    Send({Key(VK_F4, false), Key(VK_F4, true)});
    Report("F4 again");
    CloseList();
    Send({Key(VK_MENU, false), Key(VK_DOWN, false), Key(VK_DOWN, true), Key(VK_MENU, true)});
    Report("Alt+Down with the list up");
    CloseList();
    Drop();
    RECT area;
    GetWindowRect(DroppedList(), &area);
    int row = static_cast<int>(SendMessageA(DroppedList(), LB_GETITEMHEIGHT, 0, 0));
    ClickAt({(area.left + area.right) / 2, area.top + row / 2});
    Report("click on the list's first entry");
    CloseList();
    Drop();
    Send({Key(VK_DOWN, false), Key(VK_DOWN, true)});
    Report("Down from the first entry");
    Send({Key(VK_ESCAPE, false), Key(VK_ESCAPE, true)});
    Report("then Esc");
    Drop();
    Send({Key(VK_TAB, false), Key(VK_TAB, true)});
    Report("Tab");
    CloseList();
    Drop();
    ClickAt(CloseBox());
    Report("click on the close box");
    CloseList();
    if (IsWindow(dialog)) {
      Drop();
      ClickAt(Centre(GetDlgItem(dialog, IDCANCEL)));
      Report("click on Cancel");
    }
    if (IsWindow(dialog)) {
      CloseList();
      Drop();
      Send({Key(VK_RETURN, false), Key(VK_RETURN, true)});
      Report("Enter");
    }
  }
  std::fclose(out);
  if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char file[MAX_PATH] = "*.*";
  OPENFILENAMEA record = {};
  record.lStructSize = 76;  // the record of Windows 95 and 98
  record.lpstrFilter = "All Files\0*.*\0Programs\0*.exe\0";
  record.nFilterIndex = 2;
  record.lpstrFile = file;
  record.nMaxFile = sizeof file;
  record.Flags = OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS;
  CreateThread(nullptr, 0, Probe, nullptr, 0, nullptr);
  BOOL picked = GetOpenFileNameA(&record);
  FILE* tail = std::fopen("probe.txt", "a");
  if (tail) std::fprintf(tail, "the dialog answered %d\n", picked), std::fclose(tail);
  return 0;
}
