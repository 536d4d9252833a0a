// winsim's internal state for the rest of the machine: simulated applications, kernel handles, the
// session's end, drives and files, shared by processes/session/drives/files.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state.h"
#include "winsim/records.h"

namespace winsim {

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

struct GdiState;    // gdi.cpp
struct ShellState;  // shell_link.cpp

struct MachineState {
  bool prepared = false;  // the standard installation has been set up in the session
  bool preparing = false;
  // Windows of the standard installation take handles below every program's, so that they come
  // first in the enumeration, as windows of a system that started before any program.
  std::uintptr_t nextSystemHandle = 0x1000;
  std::deque<SimProcess> apps;  // references stay valid: entries are only appended
  std::map<HANDLE, KernelObject> handles;
  HWND desktopWindow = nullptr;

  std::vector<ExitRequest> exitRequests;
  std::optional<EndKind> sessionEnd;
  std::vector<BroadcastRecord> broadcasts;
  std::vector<PowerRequest> powerRequests;
  bool refusesStandby = false;
  int screensaverStarts = 0;

  std::map<char, DriveState> drives;
  bool hasVwin32 = true;
  std::vector<char> ejected;
  std::vector<DosRequest> dosRequests;

  std::vector<FileEntry> files;  // in the order added
  std::map<std::string, std::string> shortcutTargets;  // shortcut documents by upper-case path
  std::vector<ProgramStart> starts;
  std::vector<std::optional<std::size_t>> startedApps;  // per start: index into apps

  // GDI's objects and what windows show; the shell's folders, link files and starts.
  std::shared_ptr<GdiState> gdi;
  std::shared_ptr<ShellState> shell;
};

// The machine state of the current Desktop, with the standard installation in place.
MachineState& M();
SimProcess* FindSimulated(const ProcessState* process);

// Simulated applications (processes.cpp).
std::size_t StartSimulated(AppSpec behaviour, Role role);
void EndSimulated(SimProcess& app, UINT exitCode, bool terminated);
// Ends a process of either kind; a program copy's thread never runs again.
void EndAnyProcess(ProcessState* process, UINT exitCode, bool terminated);
// A message sent to a simulated window by a program, without time limit.
LRESULT SendToSimulated(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostToSimulated(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends to any window, as SendMessageTimeoutA would: false when the window did not answer in time.
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                bool abortIfHung, LRESULT* result);
// Top-level windows of every process in enumeration order (creation order), the desktop excluded.
std::vector<HWND> TopLevelWindows();
// Moves the virtual clock to `target`, running the platform events that fall due on the way.
void AdvanceTo(std::uint64_t target);
HANDLE NewKernelHandle(KernelObject object);


// Files and program starts (files.cpp).
const FileEntry* FindFile(const std::string& path);
// Starts the program a command line names, as WinExec and CreateProcessA do, and records the start
// in M().starts. `error`: 0, or ERROR_FILE_NOT_FOUND / ERROR_BAD_FORMAT when nothing started.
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

// The standard installation's files (files.cpp) and drives (drives.cpp).
void InstallStandardFiles();
void InstallStandardDrives();

}  // namespace winsim
