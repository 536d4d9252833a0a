// The one process-wide record of every setting and of the program's run-time state.
#pragma once

#include "platform.h"

// Field widths, in bytes with the terminating NUL.
constexpr unsigned HotKeySize = 2;
constexpr unsigned ShortTextSize = 7;  // TimerValue, AtValue, WarnValue
constexpr unsigned WarningTextSize = 100;
constexpr unsigned ProgramsToRunSize = 1024;
constexpr unsigned ProgramSlotCount = 4;
constexpr unsigned ProgramSlotSize = 260;

// What waits to perform the exit: nothing, the timed exit's exit timer, or the watch. The timers'
// ids are kept by the timed exit and the watch themselves.
enum class Armed : DWORD { Nothing, ExitTimer, Watch };

struct Settings {
  // Persistent settings: stored under the registry values of the same names.
  LONG ExitType;
  LONG ForceFlag;
  LONG ClickFlag;
  LONG ConfirmFlag;
  LONG EjectFlag;
  LONG BlockFlag;
  LONG HotkeyFlag;
  LONG TimerFlag;
  LONG AtFlag;
  LONG WarnFlag;
  LONG RunBeforeExit;
  char HotKey[HotKeySize];
  char TimerValue[ShortTextSize];
  char AtValue[ShortTextSize];
  char WarnValue[ShortTextSize];
  char WarningText[WarningTextSize];
  char ProgramsToRun[ProgramsToRunSize];

  // Session fields: never stored.
  LONG ImmediateFlag;
  LONG HideIconFlag;
  LONG QuickMenuMode;
  Armed ArmedExit;
  LONG TimerAborted;
  LONG WarningTextChanged;
  LONG WarningTextAuto;
  DWORD TimeoutSeconds;
  DWORD WarnSeconds;
  DWORD AtHour;
  DWORD AtMinute;
  DWORD AtSecond;
  LONG ExitDelayMs;
  UINT_PTR ExitTimerId;
  UINT_PTR WarnTimerId;
  char ProgramSlots[ProgramSlotCount][ProgramSlotSize];

  // Handles.
  HINSTANCE AppInstance;
  HWND MainWindow;
  HMENU FullMenu;
  HMENU ExitMenu;
  HACCEL AccelTable;
};

// Zero at process start, like every static; start-up sets the defaults.
extern Settings SettingsRecord;

// True while the exit timer or the watch is armed.
inline bool ExitArmed() { return SettingsRecord.ArmedExit != Armed::Nothing; }

// Start-up's defaults over the zeroed record.
void SetDefaultSettings();
