// The global hotkey: the first character of HotKey, used as the virtual-key code, with Ctrl+Alt.
#include "hotkey.h"

#include "core/main_window_ids.h"
#include "core/settings_record.h"

namespace {

// Whether the last registration succeeded and has not been released since, and its key.
constinit bool HotkeyRegistered = false;
constinit UINT RegisteredKey = 0;

}  // namespace

// A registration under an identifier that is already registered may keep the earlier letter working
// beside the new one, so a letter registered before is released first: there is only ever one hotkey.
// When another program holds the new combination, the letter registered before is taken back.
bool SetHotkeyActive(bool on) {
  HWND window = SettingsRecord.MainWindow;
  if (!on) {
    UnregisterHotKey(window, HOTKEY_ID);
    HotkeyRegistered = false;
    return true;
  }
  if (HotkeyRegistered) UnregisterHotKey(window, HOTKEY_ID);
  UINT key = static_cast<unsigned char>(SettingsRecord.HotKey[0]);
  if (RegisterHotKey(window, HOTKEY_ID, MOD_ALT | MOD_CONTROL, key)) {
    HotkeyRegistered = true;
    RegisteredKey = key;
    return true;
  }
  if (HotkeyRegistered) {
    HotkeyRegistered = RegisterHotKey(window, HOTKEY_ID, MOD_ALT | MOD_CONTROL, RegisteredKey) != FALSE;
  }
  return false;
}
