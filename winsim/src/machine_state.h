// The rest of the machine, shared by its areas: simulated applications and kernel handles
// (processes.cpp), the session's end (session.cpp), drives (drives.cpp) and files (files.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "winsim/records.h"

namespace winsim {

struct Window;

// A window of a simulated application stops being "responding" once it has taken no message for
// this long; SMTO_ABORTIFHUNG and the broadcasts' hang rules act on that.
constexpr std::uint64_t HungAfterMs = 5000;

enum class Role { Application, System, Shell };

struct SimWindow {
  HWND handle = nullptr;
  bool hung = false;
  std::uint64_t hungSinceMs = 0;
};

struct SimProcess {
  ProcessState* process = nullptr;
  AppSpec behaviour;
  Role role = Role::Application;
  std::vector<SimWindow> windows;
  std::vector<Received> received;
  bool terminated = false;
  std::optional<std::uint64_t> endedAtMs;
};

enum class HandleKind { Process, Thread, File, Device };

struct KernelObject {
  HandleKind kind = HandleKind::File;
  ProcessState* target = nullptr;  // process and thread handles
  ProcessState* holder = nullptr;  // the process that holds the handle (null: the test)
  DWORD access = 0;
  std::string name;  // files and devices
};

struct FileEntry {
  enum Kind { Program, Document, Folder, Text } kind = Text;
  std::string path;  // as added
  AppSpec behaviour;         // programs
  std::string opener;        // documents: the program that opens them
  std::string text;          // text files
  bool isShell = false;      // the shell's program: a second start opens a folder window
};

struct DriveState {
  DriveKind kind = DriveKind::Fixed;
  bool hasMedium = true;
};

// The standard installation is set up in the session the first time anything of the machine is
// used, so that its windows and processes come before the programs' that use it.
void EnsureMachine();

// Simulated applications, the shell and the system's own process, in start order (processes.cpp).
std::deque<SimProcess>& SimulatedApps();
// The desktop window (class "#32769") of the standard installation.
HWND DesktopWindow();
SimProcess* FindSimulated(const ProcessState* process);

// Simulated applications (processes.cpp).
std::size_t StartSimulated(AppSpec behaviour, Role role);
void EndSimulated(SimProcess& app, UINT exitCode, bool terminated);
// The process has ended: what it held in every area goes (its windows, its hotkeys, timers and
// input, its popup menus).
void EndProcessResources(ProcessState* process);
// Ends a process of either kind; a program copy's thread never runs again.
void EndAnyProcess(ProcessState* process, UINT exitCode, bool terminated);
// The window of a simulated application stops taking messages from now on; false when it is not
// one.
bool HangSimulatedWindow(HWND window);
// A message sent to a simulated window by a program, without time limit.
LRESULT SendToSimulated(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostToSimulated(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends to any window, as SendMessageTimeoutA would: false when the window did not answer in time.
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                bool abortIfHung, LRESULT* result);
// Top-level windows of every process in creation order, the desktop excluded.
std::vector<HWND> TopLevelWindows();
// The same in z-order, the frontmost first: the order EnumWindows gives them.
std::vector<HWND> TopLevelWindowsFrontFirst();
HANDLE NewKernelHandle(KernelObject object);
KernelObject* FindKernelObject(HANDLE handle);
// Kernel handles held by programs and not yet closed.
const std::map<HANDLE, KernelObject>& KernelHandles();

// Files and program starts (files.cpp).
const FileEntry* FindFile(const std::string& path);
// Whether a file or folder is at `path` (a folder exists when anything is in it).
bool PathExists(const std::string& path);
void AddDocumentFile(const std::string& path, const std::string& opener);
// A file as the test adds it (one already at that path goes); a shortcut's target; removal.
void AddFile(FileEntry entry);
void SetShortcutTarget(const std::string& path, const std::string& target);
void RemoveFile(const std::string& path);
// Every start of a program, in order, and the simulated application a start made, if it made one.
const std::vector<ProgramStart>& ProgramStarts();
ProcessState* StartedAppOf(std::size_t start);
// The target of a shortcut document, if `path` is one.
std::optional<std::string> ShortcutTarget(const std::string& path);
// Starts the program a command line names, as WinExec and CreateProcessA do, and records the start
// in the files area. `error`: 0, or ERROR_FILE_NOT_FOUND / ERROR_BAD_FORMAT when nothing started.
struct StartOutcome {
  std::size_t index = 0;
  DWORD error = 0;
};
StartOutcome StartCommandLine(ProgramStart record);
// Finds a program file by a name as a command line gives it (searched for when it has no folder).
const FileEntry* FindProgramFile(const std::string& name);
std::string ModulePathOf(const ProcessState* process);
std::string WindowsDirectory();

void StartScreensaver();

// The end of the session, broadcasts and power (session.cpp).
std::optional<EndKind> SessionEnd();
const std::vector<ExitRequest>& ExitRequests();
const std::vector<BroadcastRecord>& Broadcasts();
const std::vector<PowerRequest>& PowerRequests();
// The machine has no power management: SetSystemPowerState fails.
void RefuseStandby();
int ScreensaverStarts();

// The standard installation's files (files.cpp) and drives (drives.cpp).
void InstallStandardFiles();
void InstallStandardDrives();
// The drive of that letter, or null when the machine has none.
const DriveState* FindDrive(char letter);
// Drives as the test sets them up (a letter in either case); a drive that is not there fails.
void SetDrive(char letter, DriveKind kind, bool hasMedium);
void RemoveDrive(char letter);
void InsertMedium(char letter);
bool DriveHasMedium(char letter);
// Drive letters in the order their media were ejected; every VWIN32 DOS IOCTL call.
const std::vector<char>& EjectedMedia();
const std::vector<DosRequest>& DosRequests();
void RemoveVwin32();

}  // namespace winsim
