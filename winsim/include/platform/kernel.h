// winsim's declarations of the kernel area: the version, the command line and the module, time,
// the last error, processes and waits, starting programs, profile strings, drives, files and the
// VWIN32 device, and code-page conversion.
#pragma once

#include "platform/types.h"

// ---- Version ----
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// ---- Processes and waits ----
#define SYNCHRONIZE 0x00100000
#define PROCESS_TERMINATE 0x0001
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000
#define WAIT_TIMEOUT 0x00000102
#define WAIT_FAILED 0xFFFFFFFF
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// ---- Files, drives and the VWIN32 device ----
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define OPEN_EXISTING 3
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// VWIN32's control code for MS-DOS interrupt 21h function 4400h-44FFh calls.
#define VWIN32_DIOC_DOS_IOCTL 1

// The register record VWIN32 takes and returns: seven DWORDs, 28 bytes.
struct DIOC_REGISTERS {
  DWORD reg_EBX;
  DWORD reg_EDX;
  DWORD reg_ECX;
  DWORD reg_EAX;
  DWORD reg_EDI;
  DWORD reg_ESI;
  DWORD reg_Flags;
};

struct OVERLAPPED;

// Opening a file by name the 16-bit way (OpenFile: here only the existence test), and attributes.
#define OFS_MAXPATHNAME 128
#define OF_EXIST 0x4000
#define HFILE_ERROR (static_cast<HFILE>(-1))
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFF
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020

// 136 bytes: the path holds at most 127 characters and its NUL.
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
};
static_assert(sizeof(OFSTRUCT) == 136, "OFSTRUCT is 136 bytes");

// ---- Libraries loaded at run time ----
// An export's address as GetProcAddress gives it; the caller casts it to the export's own type.
using FARPROC = INT_PTR(WINAPI*)();

// ---- Code pages ----
#define CP_ACP 0

extern "C" {
BOOL WINAPI GetVersionExA(OSVERSIONINFOA* info);
LPSTR WINAPI GetCommandLineA();
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
// Libraries loaded at run time (libraries.cpp): COMDLG32.DLL is the one that can be loaded.
HMODULE WINAPI LoadLibraryA(LPCSTR name);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);
DWORD WINAPI GetTickCount();
void WINAPI GetLocalTime(SYSTEMTIME* time);
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// Processes and waits
DWORD WINAPI GetCurrentProcessId();
// Whether `ch` is the first byte of a double-byte character in the system's ANSI code page.
BOOL WINAPI IsDBCSLeadByte(BYTE ch);
HANDLE WINAPI OpenProcess(DWORD access, BOOL inherit, DWORD processId);
BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode);
DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD timeoutMs);
BOOL WINAPI CloseHandle(HANDLE object);
BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                           SECURITY_ATTRIBUTES* processAttributes,
                           SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                           DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                           STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation);
UINT WINAPI WinExec(LPCSTR commandLine, UINT showCommand);

// Power
BOOL WINAPI SetSystemPowerState(BOOL suspend, BOOL force);

// Paths, profile strings, drives, devices
DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
UINT WINAPI GetWindowsDirectoryA(LPSTR path, UINT size);
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                                      DWORD size, LPCSTR fileName);
DWORD WINAPI GetLogicalDrives();
UINT WINAPI GetDriveTypeA(LPCSTR rootPath);
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode,
                          SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                          HANDLE templateFile);
HFILE WINAPI OpenFile(LPCSTR name, OFSTRUCT* record, UINT style);
DWORD WINAPI GetFileAttributesA(LPCSTR name);
BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                            DWORD outSize, LPDWORD returned, OVERLAPPED* overlapped);

// Code page 1252 to UTF-16 (CP_ACP is 1252 on this system)
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                               int wideSize);
}
