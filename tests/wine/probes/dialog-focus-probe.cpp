// A probe of a dialog's focus and default push button under Wine: Tab, the arrows, WM_NEXTDLGCTL
// and SetFocus onto push buttons and away from them, a nested modal dialog opened by a click and
// closed by Enter, and message boxes over dialogs (one owned by the dialog, one unowned, one
// unowned over a second dialog that closes when it is answered). Each line names the step and
// what followed: the control with the focus, the buttons with the default style (as the replay's
// trace reads `[default]`), DM_GETDEFID, and the active and foreground windows. winsim pins what
// it prints (tests/winsim/dialog_focus_test.cpp). Last, where an edit's caret is after a box or a
// nested dialog over the dialog closes, and after Tab onto the edit. Run: dialog-focus-probe.sh
#include <windows.h>
#include <stdio.h>

static FILE* out;
static HWND hidden, outer, nested, second;
static int step;

enum { EditId = 10, NestedId = 20 };

// One control of a template in memory: style, place, id, class atom and text.
static WORD* AddItem(WORD* p, DWORD style, short y, WORD id, WORD atom, const char* text) {
  p = (WORD*)(((ULONG_PTR)p + 3) & ~(ULONG_PTR)3);
  DLGITEMTEMPLATE* item = (DLGITEMTEMPLATE*)p;
  item->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
  item->x = 5; item->y = y; item->cx = 60; item->cy = 12; item->id = id;
  p = (WORD*)(item + 1);
  *p++ = 0xFFFF; *p++ = atom;
  while (*text) *p++ = (WORD)*text++;
  *p++ = 0;
  *p++ = 0;  // no creation data
  return p;
}

static WORD* Begin(WORD* p, WORD count) {
  DLGTEMPLATE* t = (DLGTEMPLATE*)p;
  t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t->cdit = count; t->x = 10; t->y = 10; t->cx = 120; t->cy = 90;
  p = (WORD*)(t + 1);
  *p++ = 0; *p++ = 0; *p++ = 0;  // menu, class, title
  return p;
}

// The outer dialog: an edit, Cancel and a button that opens the nested dialog (plain push
// buttons), OK the default push button, in the tab order edit, Cancel, OK, Nested.
static WORD outerTemplate[400], nestedTemplate[200], secondTemplate[200];
static void BuildTemplates() {
  WORD* p = Begin(outerTemplate, 4);
  p = AddItem(p, WS_BORDER | ES_AUTOHSCROLL, 5, EditId, 0x81, "");
  p = AddItem(p, BS_PUSHBUTTON, 20, IDCANCEL, 0x80, "Cancel");
  p = AddItem(p, BS_DEFPUSHBUTTON, 35, IDOK, 0x80, "OK");
  AddItem(p, BS_PUSHBUTTON, 50, NestedId, 0x80, "Nested");
  p = Begin(nestedTemplate, 2);
  p = AddItem(p, BS_DEFPUSHBUTTON, 5, IDOK, 0x80, "OK");
  AddItem(p, BS_PUSHBUTTON, 20, IDCANCEL, 0x80, "Cancel");
  p = Begin(secondTemplate, 2);
  p = AddItem(p, BS_DEFPUSHBUTTON, 5, IDOK, 0x80, "OK");
  AddItem(p, BS_PUSHBUTTON, 20, IDCANCEL, 0x80, "Cancel");
}

static const char* Name(HWND window) {
  if (window == nullptr) return "none";
  if (window == outer) return "outer";
  if (window == nested) return "nested";
  if (window == second) return "second";
  if (window == hidden) return "hidden-owner";
  char kind[32] = "";
  GetClassNameA(window, kind, sizeof kind);
  return !lstrcmpA(kind, "#32770") ? "a box" : "another window";
}

// What the dialog shows: the focus (its control's id, or where it is), the buttons with the
// default style, DM_GETDEFID's answer, and the active and foreground windows.
static void Report(const char* what, HWND dialog) {
  HWND focus = GetFocus();
  fprintf(out, "%s: focus=", what);
  if (focus != nullptr && GetParent(focus) == dialog) fprintf(out, "%d", GetDlgCtrlID(focus));
  else fprintf(out, "%s%s", focus != nullptr ? "in " : "", Name(focus != nullptr && GetParent(focus) ? GetParent(focus) : focus));
  fprintf(out, " default-style=");
  int marked = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if ((GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && GetDlgCtrlID(c) != EditId) {
      fprintf(out, "%s%d", marked++ ? "," : "", GetDlgCtrlID(c));
    }
  }
  if (!marked) fprintf(out, "none");
  LRESULT id = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  fprintf(out, " defid=%d active=%s foreground=%s\n", HIWORD(id) == DC_HASDEFID ? LOWORD(id) : 0,
          Name(GetActiveWindow()), Name(GetForegroundWindow()));
  fflush(out);
}

// The edit's selection after a step, and whether it has the focus.
static void ReportSelection(const char* what) {
  HWND edit = GetDlgItem(outer, EditId);
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  fprintf(out, "%s: focus on the edit=%d selection=%lu-%lu\n", what, GetFocus() == edit, start, end);
  fflush(out);
}

// The edit holding "123" with the focus and the caret after its first character.
static void CaretInEdit() {
  HWND edit = GetDlgItem(outer, EditId);
  SetFocus(edit);
  SetWindowTextA(edit, "123");
  SendMessageA(edit, EM_SETSEL, 1, 1);
}

static void PostKey(UINT key) { PostMessageA(GetFocus(), WM_KEYDOWN, key, 1); }

static void PostClick(HWND button) {
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

static INT_PTR CALLBACK NestedProc(HWND d, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) { nested = d; return FALSE; }
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) EndDialog(d, LOWORD(w));
  return FALSE;
}

// The second dialog's OK shows an unowned box and then ends the dialog, as a dialog that reports
// what it did.
static INT_PTR CALLBACK SecondProc(HWND d, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) { second = d; return TRUE; }
  if (m == WM_COMMAND && LOWORD(w) == IDOK) {
    MessageBoxA(nullptr, "done", "Ok", MB_OK | MB_SETFOREGROUND);
    EndDialog(d, IDOK);
  }
  return FALSE;
}

static INT_PTR CALLBACK OuterProc(HWND d, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) { outer = d; return TRUE; }
  if (m == WM_COMMAND && LOWORD(w) == NestedId && HIWORD(w) == BN_CLICKED) {
    DialogBoxIndirectParamA(0, (DLGTEMPLATE*)nestedTemplate, d, NestedProc, 0);
  }
  return FALSE;
}

// One step every 200 ms; a step that opens a box or a dialog counts on on the steps that come
// inside its loop.
static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  int at = step++;
  switch (at) {
    case 0: Report("at start", outer); PostKey(VK_TAB); break;
    case 1: Report("Tab from the edit onto Cancel", outer); PostKey(VK_TAB); break;
    case 2: Report("Tab onto OK", outer); PostKey(VK_TAB); break;
    case 3: Report("Tab onto Nested", outer); PostKey(VK_UP); break;
    case 4: Report("Up from Nested onto OK", outer); PostKey(VK_DOWN); break;
    case 5: Report("Down from OK onto Nested", outer); PostKey(VK_TAB); break;
    case 6: Report("Tab back onto the edit", outer);
      SendMessageA(outer, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(outer, IDCANCEL), TRUE); break;
    case 7: Report("WM_NEXTDLGCTL onto Cancel", outer);
      SendMessageA(outer, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(outer, EditId), TRUE); break;
    case 8: Report("WM_NEXTDLGCTL onto the edit", outer); SetFocus(GetDlgItem(outer, IDCANCEL)); break;
    case 9: Report("SetFocus onto Cancel", outer); SetFocus(GetDlgItem(outer, EditId)); break;
    case 10: Report("SetFocus onto the edit", outer); PostClick(GetDlgItem(outer, NestedId)); break;
    case 11: Report("nested dialog open, outer", outer); Report("nested dialog open, nested", nested);
      PostKey(VK_RETURN); break;
    case 12: Report("Enter closed the nested dialog", outer); break;
    case 13: MessageBoxA(outer, "owned", "Box", MB_OK);
      Report("a box owned by the dialog answered by Enter", outer); break;
    case 14: PostKey(VK_RETURN); break;
    case 15: SetFocus(GetDlgItem(outer, NestedId)); MessageBoxA(nullptr, "unowned", "Box", MB_OK);
      Report("an unowned box answered by Enter (Nested had the focus)", outer); break;
    case 16: PostKey(VK_RETURN); break;
    case 17: DialogBoxIndirectParamA(0, (DLGTEMPLATE*)secondTemplate, hidden, SecondProc, 0);
      Report("a second dialog closed after its unowned box", outer); break;
    case 18: PostClick(GetDlgItem(second, IDOK)); break;
    case 19: PostKey(VK_RETURN); break;
    case 20: Report("a moment later", outer); break;
    case 21: CaretInEdit(); MessageBoxA(outer, "owned", "Box", MB_OK);
      ReportSelection("a box owned by the dialog answered by Enter, the caret at 1 before"); break;
    case 22: PostKey(VK_RETURN); break;
    case 23: CaretInEdit(); MessageBoxA(nullptr, "unowned", "Box", MB_OK);
      ReportSelection("an unowned box answered by Enter, the caret at 1 before"); break;
    case 24: PostKey(VK_RETURN); break;
    case 25: CaretInEdit(); PostClick(GetDlgItem(outer, NestedId)); break;
    case 26: PostKey(VK_RETURN); break;
    case 27: ReportSelection("Enter closed the nested dialog, the caret at 1 before it opened");
      SetFocus(GetDlgItem(outer, NestedId)); PostKey(VK_TAB); break;
    case 28: ReportSelection("Tab from Nested onto the edit"); break;
    default: EndDialog(outer, 0); break;
  }
}

int main() {
  out = fopen("probe.txt", "w");
  BuildTemplates();
  hidden = CreateWindowExA(0, "STATIC", "hidden owner", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, 0);
  SetTimer(0, 0, 200, Step);
  DialogBoxIndirectParamA(0, (DLGTEMPLATE*)outerTemplate, hidden, OuterProc, 0);
  fclose(out);
  return 0;
}
