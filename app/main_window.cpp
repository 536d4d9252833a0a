// The hidden main window's procedure: what the program does with each message it gets, the
// hotkey's press, a tray notification, the session's end and the commands of menus and keys.
#include "main_window.h"

#include "app/dispatch.h"
#include "app/tray_clicks.h"
#include "core/settings_record.h"
#include "exit/perform_exit.h"
#include "timer/timed_exit.h"
#include "timer/watch.h"

namespace {

constexpr WORD FromAccelerator = 1;  // the notification code of a WM_COMMAND from a letter key

// The hotkey arms the timed exit in timer or clock mode and performs the exit otherwise. While a
// timed exit is armed it does nothing: the armed exit stays as it is.
void OnHotkey() {
  if (ExitArmed()) return;
  if (SettingsRecord.TimerFlag || SettingsRecord.AtFlag) {
    ArmTimedExit();
  } else {
    PerformExit();
  }
}

// The session ends, whoever ended it: nothing more starts. An armed exit or watch is stopped, since
// its program ends with the session and the watch would then start an exit of its own. When the
// end is cancelled (FALSE) everything goes on as before.
void OnEndSession(WPARAM ending) {
  if (!ending) return;
  RefuseExitsAtSessionEnd();
  if (WatchArmed()) {
    StopWatch();
  } else if (ExitArmed()) {
    StopTimedExit();
  }
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      DestroyMenu(SettingsRecord.FullMenu);
      DestroyMenu(SettingsRecord.ExitMenu);
      return 0;
    case WM_QUERYENDSESSION:
      return SettingsRecord.BlockFlag ? FALSE : TRUE;
    case WM_ENDSESSION:
      OnEndSession(wParam);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == FromAccelerator && AcceleratorIgnoredWhileArmed(LOWORD(wParam))) return 0;
      DispatchCommand(LOWORD(wParam));
      return 0;
    case WM_HOTKEY:
      if (wParam == HOTKEY_ID) OnHotkey();
      return 0;
    case WM_TRAYNOTIFY:
      OnTrayNotify(wParam, lParam);
      return 0;
    case WM_QUICKMENUDONE:
      EndQuickMenu();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
