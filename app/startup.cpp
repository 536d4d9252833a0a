// Start-up, the hidden main window and the message loop.
#include "startup.h"

#include "app/dispatch.h"
#include "app/tray_menu.h"
#include "command_line.h"
#include "core/exit_types.h"
#include "core/settings_record.h"
#include "exit/perform_exit.h"
#include "timer/timed_exit.h"
#include "timer/watch.h"
#include "tray/hotkey.h"
#include "tray/tray_icon.h"

namespace {

constexpr const char* MainWindowClass = "Haltix95";
constexpr DWORD OsVersionInfoSize = 148;  // the structure as Windows 95 defines it
constexpr WORD FromAccelerator = 1;  // the notification code of a WM_COMMAND from a letter key

bool RunningOnNt() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = OsVersionInfoSize;
  GetVersionExA(&version);
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void CreateMainWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = SettingsRecord.AppInstance;
  windowClass.hIcon = LoadIconA(SettingsRecord.AppInstance, "Icon_1");
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = MainWindowClass;
  RegisterClassA(&windowClass);
  SettingsRecord.MainWindow = CreateWindowExA(0, MainWindowClass, MainWindowClass, WS_SYSMENU, 0,
                                              0, 0, 0, nullptr, nullptr,
                                              SettingsRecord.AppInstance, nullptr);
}

void AddTrayIconForExitType() {
  const ExitTypeRow* row = FindExitType(SettingsRecord.ExitType);
  if (row == nullptr) return;  // a code outside the nine has no icon
  TrayAdd(SettingsRecord.MainWindow, LoadIconA(SettingsRecord.AppInstance, row->iconResource),
          row->tip);
}

void LoadMenusAndAccelerators() {
  HINSTANCE instance = SettingsRecord.AppInstance;
  SettingsRecord.FullMenu = GetSubMenu(LoadMenuA(instance, "Haltix1"), 0);
  SettingsRecord.ExitMenu = GetSubMenu(LoadMenuA(instance, "Haltix2"), 0);
  SettingsRecord.AccelTable = LoadAcceleratorsA(instance, "Haltix3");
}

// The hotkey arms the timed exit in timer or clock mode and performs the exit otherwise. While a
// timed exit is armed it does nothing: the armed exit stays as it is.
void OnHotkey() {
  if (ExitArmed()) return;
  if (SettingsRecord.TimerFlag || SettingsRecord.AtFlag) {
    ArmTimedExit();
  } else {
    PerformExit();
  }
}

// The session ends, whoever ended it: nothing more starts. An armed exit or watch is stopped, since
// its program ends with the session and the watch would then start an exit of its own. When the
// end is cancelled (FALSE) everything goes on as before.
void OnEndSession(WPARAM ending) {
  if (!ending) return;
  RefuseExitsAtSessionEnd();
  if (WatchArmed()) {
    StopWatch();
  } else if (ExitArmed()) {
    StopTimedExit();
  }
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0)) {
    if (!TranslateAcceleratorA(SettingsRecord.MainWindow, SettingsRecord.AccelTable, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int HaltixMain(HINSTANCE instance, char* commandLine) {
  if (RunningOnNt()) {
    ShowError("This program cannot run on Windows NT");
    return 0;
  }
  if (AsksForOptionList(commandLine)) {
    ShowOptionList();
    return 0;
  }
  SetDefaultSettings();
  SettingsRecord.AppInstance = instance;
  CharLowerA(commandLine);
  if (!ParseCommandLine(commandLine)) return 0;

  if (SettingsRecord.ImmediateFlag) {
    if (SettingsRecord.TimerFlag) {
      ArmTimedExit();
    } else if (!SettingsRecord.AtFlag && !WatchArmed()) {
      PerformExit();
      return 0;
    }
  }

  CreateMainWindow();
  // While a timed exit is armed the hotkey stays released; ending it registers the hotkey again.
  if (SettingsRecord.HotkeyFlag && !ExitArmed()) SetHotkeyActive(true);
  AddTrayIconForExitType();
  if (ExitArmed()) {
    ShowArmedIcon(ArmedTip());
  }
  LoadMenusAndAccelerators();
  RefreshFullMenu();
  CoInitialize(nullptr);

  int exitCode = RunMessageLoop();

  TrayDelete(SettingsRecord.MainWindow);
  SetHotkeyActive(false);
  CoUninitialize();
  return exitCode;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      DestroyMenu(SettingsRecord.FullMenu);
      DestroyMenu(SettingsRecord.ExitMenu);
      return 0;
    case WM_QUERYENDSESSION:
      return SettingsRecord.BlockFlag ? FALSE : TRUE;
    case WM_ENDSESSION:
      OnEndSession(wParam);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == FromAccelerator && AcceleratorIgnoredWhileArmed(LOWORD(wParam))) return 0;
      DispatchCommand(LOWORD(wParam));
      return 0;
    case WM_HOTKEY:
      if (wParam == HOTKEY_ID) OnHotkey();
      return 0;
    case WM_TRAYNOTIFY:
      OnTrayNotify(wParam, lParam);
      return 0;
    case WM_QUICKMENUDONE:
      EndQuickMenu();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

char* SkipProgramName(char* fullCommandLine) {
  char* cursor = fullCommandLine;
  if (*cursor == '"') {
    ++cursor;
    while (*cursor != '\0' && *cursor != '"') ++cursor;
    if (*cursor == '"') ++cursor;
  } else {
    while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t') ++cursor;
  }
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  return cursor;
}

extern "C" int HaltixEntry(HINSTANCE instance) {
  return HaltixMain(instance, SkipProgramName(GetCommandLineA()));
}
