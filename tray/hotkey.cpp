// The global hotkey: the first character of HotKey, used as the virtual-key code, with Ctrl+Alt.
#include "hotkey.h"

#include "core/main_window.h"
#include "core/settings_record.h"

namespace {

// Whether the last registration succeeded and has not been released since.
constinit bool HotkeyRegistered = false;

}  // namespace

// A registration under an identifier that is already registered may keep the earlier letter working
// beside the new one, so a letter registered before is released first: there is only ever one hotkey.
void SetHotkeyActive(bool on) {
  HWND window = SettingsRecord.MainWindow;
  if (on) {
    if (HotkeyRegistered) UnregisterHotKey(window, HOTKEY_ID);
    UINT key = static_cast<unsigned char>(SettingsRecord.HotKey[0]);
    HotkeyRegistered = RegisterHotKey(window, HOTKEY_ID, MOD_ALT | MOD_CONTROL, key) != FALSE;
  } else {
    UnregisterHotKey(window, HOTKEY_ID);
    HotkeyRegistered = false;
  }
}
