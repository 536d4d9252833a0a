// Command dispatch: exit-type choices, the toggles, hiding the icon and ending the program.
// The dialogs of the menu (About, hotkey, timed exit, programs, shortcut, settings) come with
// the menus that open them; until then their commands do nothing.
#include "dispatch.h"

#include "app/exit_types.h"
#include "app/settings_record.h"
#include "exit/perform_exit.h"
#include "exit/run_before_exit_dialog.h"
#include "settings/about_box.h"
#include "settings/registry_dialog.h"
#include "settings/shortcut.h"
#include "timer/timed_exit_dialog.h"
#include "tray/tray_icon.h"

namespace {

// The system-modal style keeps the question above other windows, which matters because it is shown
// without an owner window.
constexpr UINT ConfirmStyle = MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL;

void SelectExitType(const ExitTypeRow& row) {
  SettingsRecord.ExitType = row.code;
  TrayModify(LoadIconA(SettingsRecord.AppInstance, row.iconResource), row.tip);
  // Force and the screen saver can meet from either side, so the pair is checked here when the
  // type changes and in ToggleForce when the flag does.
  if (row.code == TypeScreensaver && SettingsRecord.ForceFlag) DropForceForScreensaver();
}

// Any nonzero flag counts as set and becomes 0, so a stored 5 turns off in one step and the result
// is 0 or 1.
LONG Toggled(LONG flag) { return flag ? 0 : 1; }

void ToggleForce() {
  SettingsRecord.ForceFlag = Toggled(SettingsRecord.ForceFlag);
  if (SettingsRecord.ForceFlag && SettingsRecord.ExitType == TypeScreensaver) {
    DropForceForScreensaver();
  }
}

void HideTrayIcon() {
  if (MessageBoxA(nullptr, "Are you sure you want to hide the tray icon ?", "Confirm",
                  ConfirmStyle) == IDYES) {
    // Reached only on Yes. This removes the icon from the shell and leaves HideIconFlag as it was.
    TrayDelete(SettingsRecord.MainWindow);
  }
}

}  // namespace

void DispatchCommand(unsigned command) {
  Settings& s = SettingsRecord;
  // Exit types are looked up first, so a command found in that table does not reach the switch.
  if (const ExitTypeRow* row = FindExitType(static_cast<long>(command))) {
    SelectExitType(*row);
  } else {
    switch (command) {
      case CMD_SINGLECLICK: s.ClickFlag = Toggled(s.ClickFlag); break;
      // Posting only queues WM_CLOSE, so the window is not closed inside this call, which still
      // reads the settings below.
      case CMD_EXITPROGRAM: PostMessageA(s.MainWindow, WM_CLOSE, 0, 0); break;
      case CMD_FORCE: ToggleForce(); break;
      case CMD_EJECT: s.EjectFlag = Toggled(s.EjectFlag); break;
      case CMD_BLOCK: s.BlockFlag = Toggled(s.BlockFlag); break;
      case CMD_CONFIRM: s.ConfirmFlag = Toggled(s.ConfirmFlag); break;
      case CMD_HIDEICON: HideTrayIcon(); break;
      case CMD_TIMEDEXIT:
        // The dialog is modal: the call returns once it has ended, so the quick menu test below
        // waits for it, as with the other dialogs here.
        DialogBoxParamA(s.AppInstance, MAKEINTRESOURCEA(DLG_TIMEDEXIT), s.MainWindow,
                        TimedExitDialog, 0);
        break;
      case CMD_RUNBEFORE:
        DialogBoxParamA(s.AppInstance, MAKEINTRESOURCEA(DLG_RUNBEFORE), s.MainWindow,
                        RunBeforeExitDialogProc, 0);
        break;
      case CMD_SETTINGS:
        DialogBoxParamA(s.AppInstance, MAKEINTRESOURCEA(DLG_REGISTRY), s.MainWindow,
                        RegistryDialog, 0);
        break;
      case CMD_SHORTCUT:
        DialogBoxParamA(s.AppInstance, MAKEINTRESOURCEA(DLG_SHORTCUT), s.MainWindow,
                        ShortcutDialog, 0);
        break;
      case CMD_ABOUT:
        DialogBoxParamA(s.AppInstance, MAKEINTRESOURCEA(DLG_ABOUT), s.MainWindow, AboutDialog, 0);
        break;
      default: break;
    }
  }
  // Comes last so that a choice made above, such as a new ExitType, is already stored when the
  // exit runs.
  if (s.QuickMenuMode) PerformExit();
}
