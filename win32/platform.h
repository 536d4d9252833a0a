// The program's one window on the platform in the Windows build: the MinGW-w64 SDK headers.
// The host build puts winsim/include first on the include path instead, which declares the same names.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <objbase.h>

// VWIN32's interface for MS-DOS block-device calls, which the SDK headers do not carry.
#define VWIN32_DIOC_DOS_IOCTL 1

struct DIOC_REGISTERS {
  DWORD reg_EBX;
  DWORD reg_EDX;
  DWORD reg_ECX;
  DWORD reg_EAX;
  DWORD reg_EDI;
  DWORD reg_ESI;
  DWORD reg_Flags;
};

// Windows 95 exports the broadcast by its plain name only; the later -A name may be missing there.
#undef BroadcastSystemMessage
extern "C" __declspec(dllimport) long WINAPI BroadcastSystemMessage(DWORD flags, LPDWORD recipients,
                                                                    UINT message, WPARAM wParam,
                                                                    LPARAM lParam);

// The shell's path of an item-identifier list, under the plain name that Windows 95 exports.
#undef SHGetPathFromIDList
extern "C" __declspec(dllimport) BOOL WINAPI SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path);
