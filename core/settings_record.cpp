// The settings record, its defaults, and the program's one error report.
#include "settings_record.h"

#include "exit_types.h"
#include "text.h"

// Constant-initialised: the Windows build runs no constructors of globals.
constinit Settings SettingsRecord{};

// One style for every error box: no owner, the system's caption, exclamation, to the front.
static constexpr UINT ErrorBoxStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

void SetDefaultSettings() {
  SettingsRecord.ExitType = TypeShutdown;
  SettingsRecord.ClickFlag = 1;
  CopyText(SettingsRecord.HotKey, HotKeySize, "X");
  CopyText(SettingsRecord.AtValue, ShortTextSize, "230000");
  CopyText(SettingsRecord.TimerValue, ShortTextSize, "30");
  CopyText(SettingsRecord.WarnValue, ShortTextSize, "10");
}

void ShowError(const char* text) {
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBoxA(nullptr, text, nullptr, ErrorBoxStyle);
}

void DropForceForScreensaver() {
  ShowError("Screensaver cannot be forced");
  SettingsRecord.ForceFlag = 0;
}
