// The exit executor: the pre-steps in their fixed order, then the one action of the exit type.
#include "perform_exit.h"

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "exit/eject.h"
#include "exit/force_close.h"
#include "exit/launcher.h"
#include "exit/run_programs.h"

namespace {

constexpr UINT ConfirmStyle = MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL;
constexpr DWORD KeepReserved = 0;
constexpr DWORD LogoffReserved = 0xFFFFFFFF;
constexpr unsigned ShellCommandSize = 260;

// Where an exit being performed is. Its question runs a message loop, and so does a box that a
// program run before it shows, so a click, the hotkey or a timer can arrive meanwhile; none of
// them starts a second exit. While the question is up a timed exit may still be armed, and it
// then takes the place of this one; once the question is answered the exit is the one exit, and
// nothing arms another until it is done.
enum class ExitStage { None, Asking, Performing };
constinit ExitStage Stage = ExitStage::None;
// On once the session ends (WM_ENDSESSION with TRUE): from then on no exit starts.
constinit bool SessionEnded = false;
// A timed exit or watch came due while the question was up. It waits for the answer: Yes performs
// the one exit for both, No lets it ask its own question next.
constinit bool DueExitWaiting = false;

enum class ExitOutcome { Performed, Declined, NotPerformed };

bool ClosesApplicationsWhenForced(LONG type) {
  return type == TypeShutdown || type == TypeReboot || type == TypePowerOff || type == TypeLogoff;
}

// Tells every other application that the session ends, before the 16-bit launcher starts.
void BroadcastEndOfSession() {
  DWORD recipients = BSM_APPLICATIONS;
  BroadcastSystemMessage(BSF_FORCEIFHUNG | BSF_IGNORECURRENTTASK, &recipients, WM_ENDSESSION,
                         TRUE, 0);
}

void RequestQuit() { PostMessageA(SettingsRecord.MainWindow, WM_QUIT, 0, 0); }

void RunLauncher(const char* entryPoint) {
  if (SettingsRecord.ForceFlag) BroadcastEndOfSession();
  char commandLine[LauncherCommandSize];
  MakeLauncherCommand(commandLine, sizeof commandLine, entryPoint);
  WinExec(commandLine, SW_HIDE);
}

void Standby() {
  BroadcastSystemMessage(BSF_NOHANG, nullptr, WM_POWERBROADCAST, PBT_APMSTANDBY, 0);
  SetSystemPowerState(TRUE, SettingsRecord.ForceFlag);
}

void RestartShell() {
  if (HWND shell = FindWindowA("Progman", nullptr)) PostMessageA(shell, WM_QUIT, 0, 0);
  char command[ShellCommandSize];
  GetPrivateProfileStringA("boot", "shell", "explorer.exe", command, sizeof command, "system.ini");
  WinExec(command, SW_SHOW);
}

void PerformExitAction() {
  switch (SettingsRecord.ExitType) {
    case TypeShutdown:
      ExitWindowsEx(EWX_SHUTDOWN, KeepReserved);
      break;
    case TypeReboot:
      ExitWindowsEx(EWX_REBOOT, KeepReserved);
      break;
    case TypeRestart:
      RunLauncher("CallExitWindows");
      RequestQuit();
      break;
    case TypeLogoff:
      ExitWindowsEx(EWX_LOGOFF, LogoffReserved);
      RequestQuit();
      break;
    case TypeDosExit:
      RunLauncher("CallExitWindowsExec");
      RequestQuit();
      break;
    case TypeStandby:
      Standby();
      break;
    case TypePowerOff:
      ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF, KeepReserved);
      break;
    case TypeScreensaver:
      PostMessageA(GetDesktopWindow(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
      break;
    case TypeRestartShell:
      RestartShell();
      break;
    default:
      break;  // a code outside the nine performs nothing
  }
}

// The question, then the pre-steps in order, then the action. Only Yes goes on: the program's own
// end (its quit) also closes the box, with another answer. A timed exit armed while the question
// was up (the hotkey in clock mode) performs the exit at its time instead of now. After the
// answer nothing is armed until the action is done: the pre-steps are not run twice for one exit.
ExitOutcome PerformExitSteps() {
  Settings& s = SettingsRecord;
  if (s.ConfirmFlag) {
    int answer = MessageBoxA(nullptr, "Are you sure you want to exit ?", "Confirm", ConfirmStyle);
    if (answer == IDNO) return ExitOutcome::Declined;
    if (answer != IDYES) return ExitOutcome::NotPerformed;
  }
  if (ExitArmed() || SessionEnded) return ExitOutcome::NotPerformed;
  Stage = ExitStage::Performing;
  if (s.RunBeforeExit) RunProgramsBeforeExit();
  if (SessionEnded) return ExitOutcome::NotPerformed;  // the session ended while the programs ran
  if (s.ForceFlag && ClosesApplicationsWhenForced(s.ExitType)) {
    EnumWindows(ForceCloseWindowProc, 0);
  }
  if (s.EjectFlag) EjectRemovableMedia();
  if (s.BlockFlag) s.BlockFlag = 0;
  PerformExitAction();
  return ExitOutcome::Performed;
}

}  // namespace

void PerformExit() {
  if (ExitArmed() || Stage != ExitStage::None || SessionEnded) return;
  ExitOutcome outcome;
  do {
    DueExitWaiting = false;
    Stage = ExitStage::Asking;
    outcome = PerformExitSteps();
    Stage = ExitStage::None;
  } while (outcome == ExitOutcome::Declined && DueExitWaiting && !ExitArmed() &&
           !SessionEnded);
  DueExitWaiting = false;
}

bool PerformDueExit() {
  if (Stage == ExitStage::Asking) {
    DueExitWaiting = true;
    return false;
  }
  PerformExit();
  return true;
}

bool ArmingRefused() { return Stage == ExitStage::Performing || SessionEnded; }

void RefuseExitsAtSessionEnd() { SessionEnded = true; }
