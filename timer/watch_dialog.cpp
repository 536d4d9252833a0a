// The Exit when a program ends dialog: the titles of the other programs' windows; OK, or a double
// click on a title, watches the chosen window's program. A refusal keeps the dialog open with the
// list read afresh, since the program it names may have gone.
#include "watch_dialog.h"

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

void FillProgramList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_WATCH_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  ForEachProgramWindow(AddToList, reinterpret_cast<LPARAM>(list));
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

INT_PTR CALLBACK WatchDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: FillProgramList(dialog); break;
    case WM_COMMAND: OnWatchCommand(dialog, wParam); break;
    case WM_CLOSE: EndDialog(dialog, 0); break;
    default: break;
  }
  return 0;
}
