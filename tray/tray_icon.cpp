// The one notification-area icon: each operation fills the record it needs and calls the shell.
#include "tray_icon.h"

#include "core/main_window.h"
#include "core/settings_record.h"
#include "core/text.h"

namespace {

// The shell finds an icon by window and identifier together, so TrayAdd and TrayDelete must both
// take the identifier from here.
UINT TrayIdentifier() {
  return static_cast<UINT>(reinterpret_cast<UINT_PTR>(SettingsRecord.AppInstance));
}

void SetTip(const char* tip) {
  NOTIFYICONDATAA& data = SettingsRecord.TrayIconData;
  CopyText(data.szTip, 64, tip != nullptr ? tip : "");  // the Windows 95 record holds 64 bytes
}

}  // namespace

void TrayAdd(HWND owner, HICON icon, const char* tip) {
  // With either flag set the shared record is not filled in either.
  if (SettingsRecord.ImmediateFlag || SettingsRecord.HideIconFlag) return;
  NOTIFYICONDATAA& data = SettingsRecord.TrayIconData;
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
  NOTIFYICONDATAA& data = SettingsRecord.TrayIconData;
  // Only the icon and tip are replaced; size, window and identifier remain from TrayAdd, which
  // therefore has to come first.
  data.uFlags = NIF_ICON | NIF_TIP;
  data.hIcon = icon;
  SetTip(tip);
  Shell_NotifyIconA(NIM_MODIFY, &data);
}

void TrayDelete(HWND owner) {
  NOTIFYICONDATAA& data = SettingsRecord.TrayIconData;
  // The owner must be the window given to TrayAdd, or the shell finds no matching icon.
  data.hWnd = owner;
  data.uID = TrayIdentifier();
  Shell_NotifyIconA(NIM_DELETE, &data);
}
