// The global hotkey: the first character of HotKey, used as the virtual-key code, with Ctrl+Alt.
#include "hotkey.h"

#include "app/settings_record.h"
#include "app/main_window.h"

void SetHotkeyActive(bool on) {
  if (on) {
    UINT key = static_cast<unsigned char>(SettingsRecord.HotKey[0]);
    RegisterHotKey(SettingsRecord.MainWindow, HOTKEY_ID, MOD_ALT | MOD_CONTROL, key);
  } else {
    UnregisterHotKey(SettingsRecord.MainWindow, HOTKEY_ID);
  }
}
