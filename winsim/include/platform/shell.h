// winsim's declarations of the shell area: the notification-area icon and starting objects through
// the shell. Special folders and item-identifier lists are added with the shortcut.
#pragma once

#include "platform/types.h"

// ---- Notification icon ----
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

// The record as Windows 95/98 define it (88 bytes there): the tip holds 64 bytes.
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};

// ---- Shell execute ----
#define SEE_MASK_NOCLOSEPROCESS 0x00000040

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};

extern "C" {
BOOL WINAPI Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info);
}
