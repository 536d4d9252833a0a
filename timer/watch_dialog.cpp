// The Exit when a program ends dialog: the titles of the other programs' windows; OK, or a double
// click on a title, watches the chosen window's program. A refusal keeps the dialog open with the
// list read afresh, since the program it names may have gone.
#include "watch_dialog.h"

#include "core/dialog_controls.h"
#include "core/error_box.h"
#include "core/settings_record.h"
#include "resource.h"
#include "timer/watch.h"

namespace {

// Each entry keeps its window, so that OK watches the process of the window the user saw.
bool AddToList(HWND window, const char* title, LPARAM list) {
  HWND listBox = reinterpret_cast<HWND>(list);
  LRESULT index = SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
  if (index >= 0) {
    SendMessageA(listBox, LB_SETITEMDATA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(window));
  }
  return true;
}

// The list's horizontal scroll bar reaches the end of the widest title, measured in the list's
// own font; a list whose titles all fit shows no bar. The list draws its entries a little in from
// its left edge, so a few pixels more keep the last character whole.
constexpr LONG TitleMargin = 4;

void FitHorizontalScroll(HWND list) {
  HDC dc = GetDC(list);
  if (dc == nullptr) return;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  LONG widest = 0;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT index = 0; index < count; ++index) {
    char title[WatchTitleSize] = {};
    WPARAM at = static_cast<WPARAM>(index);
    if (SendMessageA(list, LB_GETTEXTLEN, at, 0) >= static_cast<LRESULT>(sizeof title)) continue;
    LRESULT length = SendMessageA(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(title));
    SIZE size{};
    if (length > 0 && GetTextExtentPoint32A(dc, title, static_cast<int>(length), &size) &&
        size.cx > widest) {
      widest = size.cx;
    }
  }
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(list, dc);
  SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + TitleMargin), 0);
}

void FillProgramList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_WATCH_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  ForEachProgramWindow(AddToList, reinterpret_cast<LPARAM>(list));
  FitHorizontalScroll(list);
}

void AcceptWatch(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_WATCH_LIST);
  LRESULT chosen = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (chosen == LB_ERR) {
    ShowError("Please choose a program from the list");
    return;
  }
  WPARAM index = static_cast<WPARAM>(chosen);
  // The entries are titles read with this size, so each one fits.
  char title[WatchTitleSize] = {};
  if (SendMessageA(list, LB_GETTEXTLEN, index, 0) < static_cast<LRESULT>(sizeof title)) {
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(title));
  }
  HWND window = reinterpret_cast<HWND>(SendMessageA(list, LB_GETITEMDATA, index, 0));
  if (const char* refusal = ArmWatch(window, title)) {
    ShowError(refusal);
    FillProgramList(dialog);
    return;
  }
  EndDialog(dialog, 0);
}

void OnWatchCommand(HWND dialog, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case IDC_WATCH_LIST:
      if (HIWORD(wParam) == LBN_DBLCLK) AcceptWatch(dialog);
      break;
    case IDOK: AcceptWatch(dialog); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: break;
  }
}

}  // namespace

void OpenWatchDialog(HWND owner) {
  RunModalDialog(DLG_WATCH, owner, WatchDialog, nullptr);
}

INT_PTR CALLBACK WatchDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: FillProgramList(dialog); break;
    case WM_COMMAND: OnWatchCommand(dialog, wParam); break;
    case WM_CLOSE: EndDialog(dialog, 0); break;
    default: break;
  }
  return 0;
}
