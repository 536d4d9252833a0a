// A probe of the modal loops under Wine: WM_QUIT posted before and inside a dialog, a message box
// and a popup menu, the initial focus of a dialog whose WM_INITDIALOG returns TRUE or FALSE, an
// upper-case edit's WM_SETTEXT, Esc in an OK box and a Yes/No box, a cancelled menu's result.
// winsim pins what it prints (see RunModalLoop in winsim/src/user_queue.cpp). Run: modal-probe.sh
#include <windows.h>
#include <stdio.h>
// Runs a series of modal calls one after another and writes to probe.txt what each returned and
// what it left behind. Since a modal call blocks main, anything that must happen inside it comes
// from a thread timer started beforehand or in WM_INITDIALOG, whose callback the modal loop itself
// dispatches. The callbacks and main share the owner window, the last dialog seen and the scenario
// number, so these must be set before the modal call begins.
static FILE* out;
static HWND owner, dlgSeen;
// Steers Proc and Cancel: 1 starts the Quit and Cancel timers in the dialog, 3 makes Cancel end a
// menu, 4 and 5 start Look. The values 0 and 2 select no branch.
static int scenario;
// Timers set without a window get a fresh id, passed in here; killing it first makes the timer
// fire once.
static void CALLBACK Quit(HWND, UINT, UINT_PTR id, DWORD) { KillTimer(0, id); fprintf(out, "  timer: PostQuitMessage(4)\n"); PostQuitMessage(4); }
// The fallback for a loop that WM_QUIT did not end. A dialog result of 77 therefore means the
// dialog was still running when this fired.
static void CALLBACK Cancel(HWND, UINT, UINT_PTR id, DWORD) { KillTimer(0, id); fprintf(out, "  cancel timer: menu/dialog still open, ending it\n"); if (scenario == 3) SendMessageA(owner, WM_CANCELMODE, 0, 0); else EndDialog(dlgSeen, 77); }
static void CALLBACK Look(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(0, id);
  HWND f = GetFocus(); char cls[32] = "";
  if (f) GetClassNameA(f, cls, 32);
  fprintf(out, "  focus=%s id=%d dialog-is-focus=%d active-is-dialog=%d owner-enabled=%d\n", f ? cls : "none", f ? GetDlgCtrlID(f) : 0, f == dlgSeen, GetActiveWindow() == dlgSeen, IsWindowEnabled(owner));
  // The selection shows whether the dialog manager selected the edit's "abc" (0-3) when it gave it
  // the focus.
  DWORD s = 0, e = 0; SendDlgItemMessageA(dlgSeen, 10, EM_GETSEL, (WPARAM)&s, (LPARAM)&e); fprintf(out, "  edit sel %lu-%lu\n", s, e);
  EndDialog(dlgSeen, 5);
}
static INT_PTR CALLBACK Proc(HWND d, UINT m, WPARAM, LPARAM lp) {
  if (m == WM_INITDIALOG) { dlgSeen = d; SetDlgItemTextA(d, 10, "abc");
    if (scenario == 1) SetTimer(0, 0, 100, Quit), SetTimer(0, 0, 600, Cancel);
    if (scenario == 4 || scenario == 5) SetTimer(0, 0, 200, Look);
    return scenario == 5 ? FALSE : TRUE; }
  return FALSE;
}
static WORD tmpl[200];
// Lays the template out by hand as a stream of WORDs: a header, then three items, each of which
// must start on a DWORD boundary.
static void BuildTemplate() {
  WORD* p = tmpl; DLGTEMPLATE* t = (DLGTEMPLATE*)p;
  t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE; t->cdit = 2; t->cx = 100; t->cy = 50;
  p = (WORD*)(t + 1); *p++ = 0; *p++ = 0; *p++ = 0;  // menu, class, title
  p = (WORD*)(((ULONG_PTR)p + 3) & ~3); DLGITEMTEMPLATE* i = (DLGITEMTEMPLATE*)p;
  i->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL; i->x = 5; i->y = 5; i->cx = 50; i->cy = 12; i->id = 10;
  // 0xFFFF says that a predefined class atom follows instead of a class name; the two zeros are an
  // empty title and no creation data.
  p = (WORD*)(i + 1); *p++ = 0xFFFF; *p++ = 0x81; *p++ = 0; *p++ = 0;
  // Counted from an aligned start, the first item begins at byte 24 and takes 18 + 8 bytes, so it
  // ends at 50 and the next one begins at 52.
  p = (WORD*)(((ULONG_PTR)p + 3) & ~3); i = (DLGITEMTEMPLATE*)p;
  i->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON; i->x = 5; i->y = 25; i->cx = 40; i->cy = 14; i->id = IDOK;
  p = (WORD*)(i + 1); *p++ = 0xFFFF; *p++ = 0x80; *p++ = 'O'; *p++ = 'K'; *p++ = 0; *p++ = 0;
  p = (WORD*)(((ULONG_PTR)p + 3) & ~3); i = (DLGITEMTEMPLATE*)p;
  i->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_UPPERCASE; i->x = 5; i->y = 40; i->cx = 50; i->cy = 12; i->id = 11;
  p = (WORD*)(i + 1); *p++ = 0xFFFF; *p++ = 0x81; *p++ = 0; *p++ = 0;
  // Must equal the number of items written above, and replaces the 2 set in the header.
  t->cdit = 3;
}
static void CALLBACK PressNo(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(0, id);
  PostMessageA(GetActiveWindow(), WM_COMMAND, IDNO, 0);
}
static int changes;
// EN_CHANGE arrives as a sent WM_COMMAND while the text is being set, so it is counted without a
// message loop.
static INT_PTR CALLBACK Counting(HWND, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND && LOWORD(w) == 11 && HIWORD(w) == EN_CHANGE) ++changes;
  return FALSE;
}
static void CALLBACK Escape(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(0, id);
  HWND focus = GetFocus();
  fprintf(out, "  escape timer: focus is %s\n", focus ? "set" : "none");
  // Posted, not sent, so that the key passes through the modal loop, where dialog keys are
  // handled.
  PostMessageA(focus ? focus : GetActiveWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
}
static void Rest(const char* what) {
  // Removing the WM_QUIT also keeps it from ending the next case; wParam tells which one it was, 3
  // from main or 4 from Quit.
  MSG m; BOOL quit = PeekMessageA(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
  fprintf(out, "  after %s: quit in queue=%d wParam=%d owner-enabled=%d dialog-window-alive=%d\n", what, quit, quit ? (int)m.wParam : 0, IsWindowEnabled(owner), dlgSeen ? IsWindow(dlgSeen) : -1);
}
static HWND NewOwner() { return CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, 0); }
int main() {
  out = fopen("probe.txt", "w");
  BuildTemplate();
  owner = NewOwner(); scenario = 0; PostQuitMessage(3);
  INT_PTR r = DialogBoxIndirectParamA(0, (DLGTEMPLATE*)tmpl, owner, Proc, 0);
  fprintf(out, "dialog with quit pending: result=%d initdialog-seen=%d\n", (int)r, dlgSeen != 0); Rest("dialog");
  owner = NewOwner(); scenario = 1; dlgSeen = 0;
  r = DialogBoxIndirectParamA(0, (DLGTEMPLATE*)tmpl, owner, Proc, 0);
  fprintf(out, "dialog, quit posted inside: result=%d\n", (int)r); Rest("dialog");
  MSG m; while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // Waits past Cancel's 600 ms, so that a timer left over from scenario 1 fires here and not
  // inside a later case.
  Sleep(700); while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  owner = NewOwner(); scenario = 2; dlgSeen = 0; PostQuitMessage(3);
  r = MessageBoxA(owner, "box", "cap", MB_YESNO);
  fprintf(out, "box with quit pending: result=%d\n", (int)r); Rest("box");
  owner = NewOwner(); SetTimer(0, 0, 100, Quit);
  r = MessageBoxA(owner, "box", "cap", MB_YESNO);
  fprintf(out, "box, quit posted inside: result=%d\n", (int)r); Rest("box");
  owner = NewOwner(); scenario = 3; HMENU menu = CreatePopupMenu(); AppendMenuA(menu, MF_STRING, 11, "&One");
  SetForegroundWindow(owner); PostQuitMessage(3); SetTimer(0, 0, 600, Cancel);
  // With TPM_RETURNCMD the result is the chosen command, 11 for "&One", or 0 if nothing was
  // picked.
  r = TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner, 0);
  fprintf(out, "menu with quit pending: result=%d\n", (int)r); Rest("menu");
  SetTimer(0, 0, 100, Quit); SetTimer(0, 0, 600, Cancel);
  r = TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner, 0);
  fprintf(out, "menu, quit posted inside: result=%d\n", (int)r); Rest("menu");
  owner = NewOwner(); scenario = 4; dlgSeen = 0; r = DialogBoxIndirectParamA(0, (DLGTEMPLATE*)tmpl, owner, Proc, 0);
  fprintf(out, "dialog init TRUE: result=%d\n", (int)r); Rest("normal end");
  owner = NewOwner(); scenario = 5; dlgSeen = 0; r = DialogBoxIndirectParamA(0, (DLGTEMPLATE*)tmpl, owner, Proc, 0);
  fprintf(out, "dialog init FALSE: result=%d\n", (int)r);
  owner = NewOwner(); HWND d = CreateDialogIndirectParamA(0, (DLGTEMPLATE*)tmpl, owner, Counting, 0);
  changes = 0; SetDlgItemTextA(d, 11, "abc"); char text[8] = ""; GetDlgItemTextA(d, 11, text, 8);
  fprintf(out, "upper-case edit after WM_SETTEXT \"abc\": \"%s\", EN_CHANGE sent %d time(s)\n", text, changes);
  DestroyWindow(d);
  owner = NewOwner(); SetTimer(0, 0, 200, Escape);
  r = MessageBoxA(owner, "box", "cap", MB_OK);
  fprintf(out, "MB_OK box answered by Esc: result=%d\n", (int)r);
  owner = NewOwner(); SetTimer(0, 0, 200, Escape); SetTimer(0, 0, 600, PressNo);
  // Escape fires at 200 ms and PressNo at 600 ms, so IDNO can only come back if the box outlived
  // the Esc.
  r = MessageBoxA(owner, "box", "cap", MB_YESNO);
  fprintf(out, "MB_YESNO box after Esc, then No: result=%d (7: the Esc did not end it)\n", (int)r);
  owner = NewOwner(); scenario = 3; SetForegroundWindow(owner); SetTimer(0, 0, 300, Cancel);
  r = TrackPopupMenuEx(menu, 0, 10, 10, owner, 0);
  fprintf(out, "menu without TPM_RETURNCMD, cancelled: result=%d\n", (int)r);
  fclose(out); return 0;
}
