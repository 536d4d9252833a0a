// winsim's declarations of the common dialogs area: the open-file dialog, which runs in the user
// area's one modal loop like a box or a dialog.
#pragma once

#include "platform/types.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000

// CommDlgExtendedError's answers.
#define CDERR_STRUCTSIZE 0x0001
#define FNERR_BUFFERTOOSMALL 0x3003

// Windows 95 and 98 take the record only with lStructSize 76: the fields up to lpTemplateName.
#define OPENFILENAME_SIZE_VERSION_400 76

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPVOID lpfnHook;
  LPCSTR lpTemplateName;
  // Later systems' fields, beyond what 95 and 98 read.
  LPVOID pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};

extern "C" {
BOOL WINAPI GetOpenFileNameA(OPENFILENAMEA* record);
DWORD WINAPI CommDlgExtendedError();
}
