// The shell's notification area (icons kept per owner window and id) and COM start and stop.
#include <algorithm>

#include "baton.h"
#include "kernel.h"
#include "sim.h"
#include "tray.h"
#include "user_resources.h"
#include "user_windows.h"

namespace winsim {

struct TrayState {
  std::vector<TrayIcon> icons;
};

namespace {

TrayState& T() { return AreaOf(S().tray); }

}  // namespace

const std::vector<TrayIcon>& TrayIcons() { return T().icons; }

void ClearTray() { T().icons.clear(); }

}  // namespace winsim

using namespace winsim;

namespace {

// The record size Windows 95 and 98 take: the 88-byte original.
constexpr DWORD NotifyRecordSize = 88;

std::vector<TrayIcon>::iterator FindIcon(HWND owner, UINT id) {
  return std::find_if(T().icons.begin(), T().icons.end(),
                      [&](const TrayIcon& icon) { return icon.owner == owner && icon.id == id; });
}

void Apply(TrayIcon& icon, const NOTIFYICONDATAA& data) {
  if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon.icon = IconName(data.hIcon);
  if (data.uFlags & NIF_TIP) {
    // The tip field is 64 bytes; the shell reads no further than that, terminated or not.
    std::size_t length = 0;
    while (length < 63 && data.szTip[length] != '\0') ++length;
    icon.tip.assign(data.szTip, length);
  }
}

const char* MessageName(DWORD message) {
  switch (message) {
    case NIM_ADD: return "NIM_ADD";
    case NIM_MODIFY: return "NIM_MODIFY";
    case NIM_DELETE: return "NIM_DELETE";
    default: return "?";
  }
}

}  // namespace

extern "C" {

BOOL WINAPI Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
  Log("Shell_NotifyIconA",
      {MessageName(message), std::to_string(data->cbSize),
       Hex(reinterpret_cast<std::uintptr_t>(data->hWnd)), Hex(data->uID), Hex(data->uFlags),
       Hex(data->uCallbackMessage), IconName(data->hIcon),
       std::string(data->szTip, std::find(data->szTip, data->szTip + 64, '\0'))});
  if (data->cbSize != NotifyRecordSize) return FALSE;
  auto existing = FindIcon(data->hWnd, data->uID);
  switch (message) {
    case NIM_ADD: {
      if (existing != T().icons.end() || FindWindowObject(data->hWnd) == nullptr) return FALSE;
      TrayIcon icon;
      icon.owner = data->hWnd;
      icon.id = data->uID;
      Apply(icon, *data);
      T().icons.push_back(icon);
      return TRUE;
    }
    case NIM_MODIFY:
      if (existing == T().icons.end()) return FALSE;
      Apply(*existing, *data);
      return TRUE;
    case NIM_DELETE:
      if (existing == T().icons.end()) return FALSE;
      T().icons.erase(existing);
      return TRUE;
    default:
      return FALSE;
  }
}

HRESULT WINAPI CoInitialize(LPVOID reserved) {
  (void)reserved;
  Log("CoInitialize");
  ProcessState* process = CurrentProcess();
  return process->comCount++ == 0 ? 0 : 1;  // S_OK the first time, S_FALSE after
}

void WINAPI CoUninitialize() {
  Log("CoUninitialize");
  ProcessState* process = CurrentProcess();
  if (process->comCount > 0) --process->comCount;
}

}  // extern "C"
