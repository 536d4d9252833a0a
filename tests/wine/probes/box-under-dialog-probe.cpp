// A probe of a question box answered while a dialog opened inside its loop is still up, as the
// program's Confirm box ("Are you sure ...", system-modal and so topmost, owned by no window)
// with one of its dialogs opened from the icon's menu meanwhile: the dialog lies beneath the box,
// the box's No is clicked, and the lines say whether the box is still there and shown, and where
// the focus and the activation went, before and after the dialog ends. winsim pins what it
// prints (tests/winsim/user_test.cpp). Run: box-under-dialog-probe.sh
#include <windows.h>
#include <stdio.h>

static FILE* out;
static HWND hidden, box, inner;
static int step;

static const char* Name(HWND window) {
  if (window == nullptr) return "none";
  if (window == box) return "box";
  if (window == inner) return "dialog";
  if (window == hidden) return "hidden-owner";
  return "another window";
}

static void Report(const char* what) {
  HWND focus = GetFocus();
  HWND top = focus != nullptr ? GetAncestor(focus, GA_ROOT) : nullptr;
  fprintf(out, "%s: box window=%d visible=%d focus=%s%s", what, IsWindow(box) ? 1 : 0,
          IsWindow(box) && IsWindowVisible(box) ? 1 : 0, focus != nullptr && focus != top ? "in " : "",
          Name(top));
  if (focus != nullptr && focus != top) fprintf(out, " (id %d)", GetDlgCtrlID(focus));
  fprintf(out, " active=%s foreground=%s\n", Name(GetActiveWindow()), Name(GetForegroundWindow()));
  fflush(out);
}

static WORD dialogTemplate[200];
static void BuildTemplate() {
  DLGTEMPLATE* t = (DLGTEMPLATE*)dialogTemplate;
  t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t->cdit = 1; t->x = 10; t->y = 10; t->cx = 120; t->cy = 60;
  WORD* p = (WORD*)(t + 1);
  *p++ = 0; *p++ = 0; *p++ = 0;
  p = (WORD*)(((ULONG_PTR)p + 3) & ~(ULONG_PTR)3);
  DLGITEMTEMPLATE* item = (DLGITEMTEMPLATE*)p;
  item->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
  item->x = 5; item->y = 5; item->cx = 60; item->cy = 12; item->id = IDOK;
  p = (WORD*)(item + 1);
  *p++ = 0xFFFF; *p++ = 0x80;
  for (const char* text = "OK"; *text; ) *p++ = (WORD)*text++;
  *p++ = 0; *p++ = 0;
}

static void PostClick(HWND button) {
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

static INT_PTR CALLBACK DialogProc(HWND d, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) { inner = d; return TRUE; }
  if (m == WM_COMMAND && LOWORD(w) == IDOK) EndDialog(d, IDOK);
  return FALSE;
}

// One step every 300 ms; the dialog's step counts on the steps that come inside its loop.
static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  int at = step++;
  switch (at) {
    case 0:
      box = FindWindowA("#32770", "Confirm");
      Report("box open");
      DialogBoxIndirectParamA(0, (DLGTEMPLATE*)dialogTemplate, hidden, DialogProc, 0);
      Report("after the dialog's loop, back in the box's");
      break;
    case 1: Report("dialog open beneath the box"); PostClick(GetDlgItem(box, IDNO)); break;
    case 2: Report("the box's No clicked, the dialog still open"); PostClick(GetDlgItem(inner, IDOK)); break;
    default: break;
  }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  out = fopen("probe.txt", "w");
  BuildTemplate();
  hidden = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetTimer(nullptr, 1, 300, Step);
  int answer = MessageBoxA(nullptr, "Are you sure?", "Confirm", MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
  fprintf(out, "the box's loop ended: answer=%d (IDNO=%d)\n", answer, IDNO);
  Report("after the box");
  fclose(out);
  return 0;
}
