// Command dispatch: every command that reaches the main window from the two tray menus, the
// accelerator keys and the end of a timed exit.
#include "dispatch.h"

#include "app/about_box.h"
#include "core/error_box.h"
#include "core/exit_types.h"
#include "core/settings_record.h"
#include "exit/perform_exit.h"
#include "exit/run_before_exit_dialog.h"
#include "icon_hotkey/hotkey_dialog.h"
#include "icon_hotkey/tray_icon.h"
#include "settings/registry_dialog.h"
#include "settings/shortcut.h"
#include "timer/timed_exit_dialog.h"
#include "timer/watch_dialog.h"

namespace {

constexpr UINT ConfirmStyle = MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL;

// The dialogs that the menu's commands open. Every one is modal and owned by the main window; its
// opener keeps what one opening owns on its own stack and returns when the dialog has closed.
struct MenuDialog {
  unsigned command;
  void (*open)(HWND owner);
};

constexpr MenuDialog MenuDialogs[] = {
    {CMD_ABOUT, OpenAboutDialog},
    {CMD_HOTKEY, OpenHotkeyDialog},
    {CMD_TIMEDEXIT, OpenTimedExitDialog},
    {CMD_RUNBEFORE, OpenRunBeforeExitDialog},
    {CMD_SHORTCUT, OpenShortcutDialog},
    {CMD_SETTINGS, OpenRegistryDialog},
    {CMD_WATCH, OpenWatchDialog},
};
constexpr unsigned MenuDialogCount = sizeof MenuDialogs / sizeof MenuDialogs[0];

// Which of them are open now, by their place in the table. The menu and the letter keys still
// reach the main window while one of its dialogs is up, and a dialog chosen again then is not
// opened a second time: the one that is open stays the only one. Every dialog works on the one
// settings record, and some switch a setting the moment their box is clicked (the hotkey, the
// programs run before exit), so a second copy would show that setting wrongly once the other one
// changed it.
constinit bool MenuDialogOpen[MenuDialogCount] = {};

// Opens the dialog of `command`, unless it is open already; false when the command opens none.
bool OpenMenuDialog(unsigned command) {
  for (unsigned place = 0; place < MenuDialogCount; ++place) {
    const MenuDialog& dialog = MenuDialogs[place];
    if (dialog.command != command) continue;
    if (!MenuDialogOpen[place]) {
      MenuDialogOpen[place] = true;
      dialog.open(SettingsRecord.MainWindow);
      MenuDialogOpen[place] = false;
    }
    return true;
  }
  return false;
}

// While a timed exit is armed the icon keeps showing it; only another program's command can choose
// a type then (the menus grey the types and their letter keys are ignored), and the armed exit's
// end puts the chosen type's icon up.
void SelectExitType(const ExitTypeRow& row) {
  SettingsRecord.ExitType = row.code;
  if (!ExitArmed()) {
    TrayModify(LoadIconA(SettingsRecord.AppInstance, row.iconResource), row.tip);
  }
  if (row.code == TypeScreensaver && SettingsRecord.ForceFlag) DropForceForScreensaver();
}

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
    TrayDelete(SettingsRecord.MainWindow);
  }
}

void CarryOut(unsigned command) {
  Settings& s = SettingsRecord;
  if (const ExitTypeRow* row = FindExitType(static_cast<long>(command))) {
    SelectExitType(*row);
    return;
  }
  if (OpenMenuDialog(command)) return;
  switch (command) {
    case CMD_SINGLECLICK: s.ClickFlag = Toggled(s.ClickFlag); break;
    case CMD_EXITPROGRAM: PostMessageA(s.MainWindow, WM_CLOSE, 0, 0); break;
    case CMD_FORCE: ToggleForce(); break;
    case CMD_EJECT: s.EjectFlag = Toggled(s.EjectFlag); break;
    case CMD_BLOCK: s.BlockFlag = Toggled(s.BlockFlag); break;
    case CMD_CONFIRM: s.ConfirmFlag = Toggled(s.ConfirmFlag); break;
    case CMD_HIDEICON: HideTrayIcon(); break;
    default: break;
  }
}

}  // namespace

void DispatchCommand(unsigned command) {
  Settings& s = SettingsRecord;
  // The command chosen from the Shift+click menu is the only one dispatched in quick-menu mode;
  // the mode ends with it, so nothing the command opens can perform the exit a second time.
  bool quickMenuChoice = s.QuickMenuMode != 0;
  s.QuickMenuMode = 0;
  CarryOut(command);
  if (quickMenuChoice) PerformExit();
}

// While a timed exit is armed the menus offer only Change Settings, About and Exit Program; the
// letter keys of the other items are ignored then as well, so that no key changes what the armed
// exit shows or does. Commands from the menus, the timed exit and other programs are not keys.
bool AcceleratorIgnoredWhileArmed(unsigned command) {
  return ExitArmed() && command != CMD_SETTINGS && command != CMD_ABOUT &&
         command != CMD_EXITPROGRAM;
}

void DropForceForScreensaver() {
  ShowError("Screensaver cannot be forced");
  SettingsRecord.ForceFlag = 0;
}
