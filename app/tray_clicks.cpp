// The tray icon's clicks and its two popup menus: the full menu (right click) and the short menu of
// exit types (Shift+click), whose choice is selected and performed in one step.
#include "tray_clicks.h"

#include "core/main_window_ids.h"
#include "core/settings_record.h"
#include "exit/perform_exit.h"
#include "resource.h"
#include "timer/timed_exit.h"
#include "timer/watch.h"

namespace {

// Positions 0 to 14 of the full menu: the exit types, the Options and Toggles popups and the
// separators; the last three items (Change Settings, About, Exit Program) are never greyed.
constexpr UINT FullMenuRefreshed = 15;
// Positions 0 to 9 of the short menu: all of it.
constexpr UINT ExitMenuRefreshed = 10;

bool ShiftIsDown() { return GetAsyncKeyState(VK_SHIFT) < 0; }  // the sign bit: down right now

UINT CheckState(LONG flag) { return flag ? MF_CHECKED : MF_UNCHECKED; }

// Enables and unmarks the first `count` positions, marks the current exit type, and greys those
// positions again while a timed exit is armed.
void ResetExitTypeItems(HMENU menu, UINT count) {
  for (UINT position = 0; position < count; ++position) {
    EnableMenuItem(menu, position, MF_BYPOSITION | MF_ENABLED);
    CheckMenuItem(menu, position, MF_BYPOSITION | MF_UNCHECKED);
  }
  CheckMenuItem(menu, static_cast<UINT>(SettingsRecord.ExitType), MF_BYCOMMAND | MF_CHECKED);
}

void GreyWhileArmed(HMENU menu, UINT count) {
  if (!ExitArmed()) return;
  for (UINT position = 0; position < count; ++position) {
    EnableMenuItem(menu, position, MF_BYPOSITION | MF_GRAYED);
  }
}

// A tray menu opens at the cursor. The window must be in the foreground first, and the posted
// WM_NULL makes the menu close when the user clicks elsewhere. The chosen item's command is posted
// to the main window when the menu closes and is dispatched after this returns.
void ShowTrayMenu(HMENU menu) {
  HWND owner = SettingsRecord.MainWindow;
  SetForegroundWindow(owner);
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackPopupMenuEx(menu, 0, cursor.x, cursor.y, owner, nullptr);
  PostMessageA(owner, WM_NULL, 0, 0);
}

// The short menu: the command chosen there, posted before the menu returned, is the only one
// dispatched while the quick-menu mode is on, which ends with the message posted after it. A menu
// closed without a choice therefore performs nothing, and no later command performs the exit.
void ShowExitMenu() {
  RefreshExitMenu();
  ShowTrayMenu(SettingsRecord.ExitMenu);
  SettingsRecord.QuickMenuMode = 1;
  PostMessageA(SettingsRecord.MainWindow, WM_QUICKMENUDONE, 0, 0);
}

}  // namespace

void OnTrayNotify(WPARAM, LPARAM mouseMessage) {
  Settings& s = SettingsRecord;
  switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONDOWN:
      if (ShiftIsDown()) {
        ShowExitMenu();
      } else {
        s.QuickMenuMode = 0;
        if (s.ClickFlag) TrayClickAction();
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (!s.ClickFlag) TrayClickAction();
      break;
    case WM_RBUTTONDOWN:
      RefreshFullMenu();
      ShowTrayMenu(s.FullMenu);
      break;
    default:
      break;
  }
}

void TrayClickAction() {
  Settings& s = SettingsRecord;
  if (WatchArmed()) {
    StopWatch();  // a watch is not stored, so stopping it leaves what a save would store alone
  } else if (ExitArmed()) {
    s.TimerAborted = 1;
    StopTimedExit();
  } else if (s.TimerFlag) {
    ArmTimedExit();
  } else {
    PerformExit();
  }
}

void RefreshFullMenu() {
  Settings& s = SettingsRecord;
  ResetExitTypeItems(s.FullMenu, FullMenuRefreshed);
  CheckMenuItem(s.FullMenu, CMD_SINGLECLICK, MF_BYCOMMAND | CheckState(s.ClickFlag));
  CheckMenuItem(s.FullMenu, CMD_FORCE, MF_BYCOMMAND | CheckState(s.ForceFlag));
  CheckMenuItem(s.FullMenu, CMD_EJECT, MF_BYCOMMAND | CheckState(s.EjectFlag));
  CheckMenuItem(s.FullMenu, CMD_BLOCK, MF_BYCOMMAND | CheckState(s.BlockFlag));
  CheckMenuItem(s.FullMenu, CMD_CONFIRM, MF_BYCOMMAND | CheckState(s.ConfirmFlag));
  GreyWhileArmed(s.FullMenu, FullMenuRefreshed);
}

void RefreshExitMenu() {
  ResetExitTypeItems(SettingsRecord.ExitMenu, ExitMenuRefreshed);
  GreyWhileArmed(SettingsRecord.ExitMenu, ExitMenuRefreshed);
}

void EndQuickMenu() { SettingsRecord.QuickMenuMode = 0; }
