// The dialog manager (user_dialogs.cpp): what it keeps for each dialog window, and its window
// procedure.
#pragma once

#include <string>
#include <vector>

#include "user_queue.h"

namespace winsim {

struct DialogInfo {
  HWND handle = nullptr;
  int templateId = -1;  // -1: a named template
  DLGPROC proc = nullptr;
  HWND savedFocus = nullptr;  // the control that had the focus when the dialog was deactivated
  int defaultId = 0;  // DM_GETDEFID: the template's default push button, or what DM_SETDEFID set
  ModalFrame* frame = nullptr;  // modal dialogs: the loop that runs them, which holds their end
  HWND disabledOwner = nullptr;  // the owner that the modal dialog disabled
  std::string fontName;  // DS_SETFONT: the template's font, for the GDI area
  int fontPoints = 0;
  bool box = false;  // a message box's window, which the boxes made a dialog of the manager's
};

// The dialog class's window procedure: the dialog procedure first, the manager's defaults after.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool IsDialog(HWND window);
// Makes `window` a dialog of the manager's (a box, a common dialog); its procedure is set after.
DialogInfo& AddDialog(HWND window);
// The manager's record of a dialog window that exists, or null.
DialogInfo* DialogInfoOf(HWND window);
// Every dialog that exists with a procedure, shown or not, boxes excepted, oldest first.
std::vector<HWND> OpenDialogs();

}  // namespace winsim
