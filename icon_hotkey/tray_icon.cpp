// The one notification-area icon: each operation fills the record it needs and calls the shell.
#include "tray_icon.h"

#include "core/main_window_ids.h"
#include "core/settings_record.h"
#include "core/text.h"

// The icon's one record, for the life of the process: modifying keeps the owner and identifier
// that adding put in it. Named at file level, like the settings record, so that the tests can read
// what the shell was last given.
constinit NOTIFYICONDATAA TrayIconData{};

namespace {

UINT TrayIdentifier() {
  return static_cast<UINT>(reinterpret_cast<UINT_PTR>(SettingsRecord.AppInstance));
}

void SetTip(const char* tip) {
  NOTIFYICONDATAA& data = TrayIconData;
  CopyText(data.szTip, 64, tip != nullptr ? tip : "");  // the Windows 95 record holds 64 bytes
}

}  // namespace

void TrayAdd(HWND owner, HICON icon, const char* tip) {
  if (SettingsRecord.ImmediateFlag || SettingsRecord.HideIconFlag) return;
  NOTIFYICONDATAA& data = TrayIconData;
  data.cbSize = TrayRecordSize;
  data.hWnd = owner;
  data.uID = TrayIdentifier();
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = icon;
  SetTip(tip);
  Shell_NotifyIconA(NIM_ADD, &data);
}

void TrayModify(HICON icon, const char* tip) {
  NOTIFYICONDATAA& data = TrayIconData;
  data.uFlags = NIF_ICON | NIF_TIP;
  data.hIcon = icon;
  SetTip(tip);
  Shell_NotifyIconA(NIM_MODIFY, &data);
}

void TrayDelete(HWND owner) {
  NOTIFYICONDATAA& data = TrayIconData;
  data.hWnd = owner;
  data.uID = TrayIdentifier();
  Shell_NotifyIconA(NIM_DELETE, &data);
}
