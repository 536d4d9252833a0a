// The nine exit types and everything keyed on their code.
#pragma once

#include "resource.h"

enum ExitTypeCode : int {
  TypeShutdown = CMD_SHUTDOWN,
  TypeReboot = CMD_REBOOT,
  TypeRestart = CMD_RESTART,
  TypeLogoff = CMD_LOGOFF,
  TypeDosExit = CMD_DOSEXIT,
  TypeStandby = CMD_STANDBY,
  TypePowerOff = CMD_POWEROFF,
  TypeScreensaver = CMD_SCREENSAVER,
  TypeRestartShell = CMD_RESTARTSHELL,
};

struct ExitTypeRow {
  int code;
  const char* option;        // command-line option selecting the type
  const char* iconResource;  // tray icon
  const char* tip;           // tray tip
  const char* countdownWord; // ends the default countdown text
};

inline constexpr ExitTypeRow ExitTypeTable[] = {
    {TypeShutdown, "/e:s", "Icon_1", "Shutdown", "shutdown"},
    {TypeReboot, "/e:b", "Icon_2", "Reboot", "reboot"},
    {TypeRestart, "/e:r", "Icon_3", "Restart", "restart"},
    {TypeLogoff, "/e:l", "Icon_5", "Logoff", "logoff"},
    {TypeDosExit, "/e:d", "Icon_4", "Exit to DOS", "exit to DOS"},
    {TypeStandby, "/x:h", "Icon_6", "Standby", "standby"},
    {TypePowerOff, "/e:p", "Icon_7", "Power-off", "power-off"},
    {TypeScreensaver, "/x:s", "Icon_A", "Screensaver", "screensaver"},
    {TypeRestartShell, "/x:r", "Icon_B", "Restart Shell", "restart shell"},
};

inline constexpr const char* TimedExitIcon = "Icon_9";
inline constexpr const char* TimedExitTip = "Timed Exit";

// The row of a code, or null for a code outside the nine.
constexpr const ExitTypeRow* FindExitType(long code) {
  for (const ExitTypeRow& row : ExitTypeTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}
