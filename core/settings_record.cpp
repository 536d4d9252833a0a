// The settings record and its defaults.
#include "settings_record.h"

#include "exit_types.h"
#include "text.h"

// Constant-initialised: the Windows build runs no constructors of globals.
constinit Settings SettingsRecord{};

void SetDefaultSettings() {
  SettingsRecord.ExitType = TypeShutdown;
  SettingsRecord.ClickFlag = 1;
  CopyText(SettingsRecord.HotKey, HotKeySize, "X");
  CopyText(SettingsRecord.AtValue, ShortTextSize, "230000");
  CopyText(SettingsRecord.TimerValue, ShortTextSize, "30");
  CopyText(SettingsRecord.WarnValue, ShortTextSize, "10");
}
