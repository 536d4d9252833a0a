// Command dispatch: every command that reaches the main window from the two tray menus, the
// accelerator keys and the end of a timed exit.
#include "dispatch.h"

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "exit/perform_exit.h"
#include "exit/run_before_exit_dialog.h"
#include "settings/about_box.h"
#include "settings/registry_dialog.h"
#include "settings/shortcut.h"
#include "timer/timed_exit_dialog.h"
#include "timer/watch_dialog.h"
#include "tray/hotkey_dialog.h"
#include "tray/tray_icon.h"

namespace {

constexpr UINT ConfirmStyle = MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL;

// The templates of the menu's dialogs that are open now (0: a free place). A dialog keeps what it
// works with in the program's globals (the About box its logo and font, the Registry dialog what it
// found in the registry), so a second copy of a dialog that is still open would take over the
// first one's state; while the menu or a letter key can reach the command again, that second copy
// is not opened. There are seven such dialogs, so seven places are enough.
constinit int OpenTemplates[7] = {};

int* FreePlaceFor(int templateId) {
  int* free = nullptr;
  for (int& open : OpenTemplates) {
    if (open == templateId) return nullptr;
    if (open == 0 && free == nullptr) free = &open;
  }
  return free;
}

// Every dialog of the menu is modal, owned by the main window, and works on the settings record
// directly; its result is not used.
void OpenModalDialog(int templateId, DLGPROC procedure) {
  int* place = FreePlaceFor(templateId);
  if (place == nullptr) return;
  *place = templateId;
  DialogBoxParamA(SettingsRecord.AppInstance, MAKEINTRESOURCEA(templateId),
                  SettingsRecord.MainWindow, procedure, 0);
  *place = 0;
}

void SelectExitType(const ExitTypeRow& row) {
  SettingsRecord.ExitType = row.code;
  TrayModify(LoadIconA(SettingsRecord.AppInstance, row.iconResource), row.tip);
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
  switch (command) {
    case CMD_SINGLECLICK: s.ClickFlag = Toggled(s.ClickFlag); break;
    case CMD_ABOUT: OpenModalDialog(DLG_ABOUT, AboutDialog); break;
    case CMD_EXITPROGRAM: PostMessageA(s.MainWindow, WM_CLOSE, 0, 0); break;
    case CMD_FORCE: ToggleForce(); break;
    case CMD_EJECT: s.EjectFlag = Toggled(s.EjectFlag); break;
    case CMD_HOTKEY: OpenModalDialog(DLG_HOTKEY, HotkeyDialog); break;
    case CMD_TIMEDEXIT: OpenModalDialog(DLG_TIMEDEXIT, TimedExitDialog); break;
    case CMD_RUNBEFORE: OpenModalDialog(DLG_RUNBEFORE, RunBeforeExitDialogProc); break;
    case CMD_BLOCK: s.BlockFlag = Toggled(s.BlockFlag); break;
    case CMD_SHORTCUT: OpenModalDialog(DLG_SHORTCUT, ShortcutDialog); break;
    case CMD_CONFIRM: s.ConfirmFlag = Toggled(s.ConfirmFlag); break;
    case CMD_HIDEICON: HideTrayIcon(); break;
    case CMD_SETTINGS: OpenModalDialog(DLG_REGISTRY, RegistryDialog); break;
    case CMD_WATCH: OpenModalDialog(DLG_WATCH, WatchDialog); break;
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
  return SettingsRecord.TimerRunning != 0 && command != CMD_SETTINGS && command != CMD_ABOUT &&
         command != CMD_EXITPROGRAM;
}
