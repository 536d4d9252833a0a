// Start-up: the checks and the command line, the hidden main window made, the icon, the hotkey
// and the menus set up, then the message loop until the program ends.
#include "startup.h"

#include "app/main_window.h"
#include "app/tray_clicks.h"
#include "command_line.h"
#include "core/error_box.h"
#include "core/exit_types.h"
#include "core/settings_record.h"
#include "exit/perform_exit.h"
#include "icon_hotkey/hotkey.h"
#include "icon_hotkey/tray_icon.h"
#include "timer/timed_exit.h"
#include "timer/watch.h"

namespace {

constexpr const char* MainWindowClass = "Haltix95";
constexpr DWORD OsVersionInfoSize = 148;  // the structure as Windows 95 defines it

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
  LineStarts starts = LineStarts::Nothing;
  if (!ParseCommandLine(commandLine, starts) || !StartWhatTheLineAsks(starts)) return 0;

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
