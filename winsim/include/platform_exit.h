// winsim's declarations of the platform areas the exit path uses: processes and waits, the end of
// the session, broadcasts and power, drives and the VWIN32 device, starting programs, and modeless
// dialogs. Included by platform.h; names and values are the platform's documented ones.
#pragma once

using INT_PTR = LONG_PTR;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using PDWORD_PTR = DWORD_PTR*;
using HFILE = int;

// ---- Processes and waits ----
#define SYNCHRONIZE 0x00100000L
#define PROCESS_TERMINATE 0x0001
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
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

// ---- The end of the session, broadcasts, power ----
#define EWX_LOGOFF 0
#define EWX_SHUTDOWN 0x00000001
#define EWX_REBOOT 0x00000002
#define EWX_FORCE 0x00000004
#define EWX_POWEROFF 0x00000008

#define BSF_QUERY 0x00000001
#define BSF_IGNORECURRENTTASK 0x00000002
#define BSF_FLUSHDISK 0x00000004
#define BSF_NOHANG 0x00000008
#define BSF_POSTMESSAGE 0x00000010
#define BSF_FORCEIFHUNG 0x00000020
#define BSF_NOTIMEOUTIFNOTHUNG 0x00000040
#define BSM_ALLCOMPONENTS 0x00000000
#define BSM_VXDS 0x00000001
#define BSM_NETDRIVER 0x00000002
#define BSM_INSTALLABLEDRIVERS 0x00000004
#define BSM_APPLICATIONS 0x00000008

#define WM_POWERBROADCAST 0x0218
#define PBT_APMSTANDBY 0x0005
#define SC_SCREENSAVE 0xF140
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// ---- Files, drives and the VWIN32 device ----
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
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
// Processes and waits
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
DWORD WINAPI GetCurrentProcessId();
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
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
UINT WINAPI GetWindowsDirectoryA(LPSTR path, UINT size);

// Windows of every process, the end of the session, broadcasts and power
BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM value);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR title);
HWND WINAPI GetDesktopWindow();
LRESULT WINAPI SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT flags, UINT timeoutMs, PDWORD_PTR result);
BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reserved);
long WINAPI BroadcastSystemMessage(DWORD flags, LPDWORD recipients, UINT message, WPARAM wParam,
                                   LPARAM lParam);
BOOL WINAPI SetSystemPowerState(BOOL suspend, BOOL force);

// Profile strings, drives, devices
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                                      DWORD size, LPCSTR fileName);
DWORD WINAPI GetLogicalDrives();
UINT WINAPI GetDriveTypeA(LPCSTR rootPath);
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode,
                          SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                          HANDLE templateFile);
BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                            DWORD outSize, LPDWORD returned, OVERLAPPED* overlapped);

// Shell execute
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info);

// Modeless dialogs from the module's templates
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                               LPARAM initParam);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
HWND WINAPI GetDlgItem(HWND dialog, int id);
}
