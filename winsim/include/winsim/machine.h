// winsim's test-facing view of the rest of the machine: other applications, the end of the session,
// drives and the file system with its programs. Reached through Desktop.
//
// Contract
// - Everything here belongs to the Desktop that owns it and starts fresh with it. The machine starts
//   as a plain Windows 98 installation: the desktop window, the shell (EXPLORER.EXE with its "Progman"
//   and "Shell_TrayWnd" windows), C:\WINDOWS with SYSTEM.INI, RUNDLL.EXE and a screen saver, drives
//   A: (removable, empty) and C: (fixed), and the VWIN32 device.
// - Simulated applications have no thread: a message sent or posted to one of their windows is
//   answered at once (or after their answer time) by the behaviour their AppSpec describes.
// - Time is the virtual clock. A simulated application that ends "after a while" ends when the clock
//   passes that moment, whether the test advances it or a program's wait does.
// - Set-up calls (start, add, fail...) may be made at any time between the test's other steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "winsim/records.h"

namespace winsim {

class App;
struct ProcessState;

// ---- Other applications ----

// A handle on one simulated application (a process of its own).
class SimApp {
 public:
  DWORD pid() const;
  HWND window(std::size_t index = 0) const;  // its windows in the order of its AppSpec
  std::vector<HWND> windows() const;         // those that still exist
  std::string commandLine() const;
  bool ended() const;
  bool terminated() const;  // ended by TerminateProcess
  UINT exitCode() const;
  std::optional<std::uint64_t> endedAtMs() const;
  std::vector<Received> received() const;  // in the order processed
  std::vector<UINT> messages() const;      // the same, message numbers only

 private:
  friend class Apps;
  friend class Session;
  friend class Files;
  ProcessState* process = nullptr;
};

class Apps {
 public:
  SimApp start(AppSpec behaviour);
  // Every simulated application started so far (the shell and programs included), in start order.
  std::vector<SimApp> all() const;
  // The window stops taking messages from now on.
  void hang(HWND window);
  // The application ends now, as when it quits or crashes: its windows go with it, unasked.
  void end(const SimApp& app, UINT exitCode = 0);
  // The application gives one of its windows a new title, as its own SetWindowText does (a
  // document opened, a job's progress); other programs read it with GetWindowText from now on.
  void setTitle(HWND window, const std::string& title);
  // The application shows or hides one of its windows, as its own ShowWindow does.
  void show(HWND window, bool visible);
  // The process id of a program copy (GetCurrentProcessId in that copy).
  DWORD pidOf(const App& app) const;
  // Kernel handles (processes, threads, files, devices) opened by programs and not yet closed.
  int openHandles() const;
  int openHandles(const App& app) const;
};

// ---- The end of the session, broadcasts, power, screen saver ----

class Session {
 public:
  // How the session ended, if it did.
  std::optional<EndKind> end() const;
  std::vector<ExitRequest> exitRequests() const;
  std::vector<BroadcastRecord> broadcasts() const;
  std::vector<PowerRequest> powerRequests() const;
  // The machine has no power management: SetSystemPowerState fails.
  void refuseStandby();
  // Screen saver starts through WM_SYSCOMMAND/SC_SCREENSAVE to the desktop window.
  int screensaverStarts() const;
  // The running shell, if any (the application that owns the "Progman" window).
  std::optional<SimApp> shell() const;
  // The shell is not running: no "Progman" window exists.
  void removeShell();
};

// ---- Drives and the VWIN32 device ----

class Drives {
 public:
  void add(char letter, DriveKind kind, bool hasMedium = true);
  void remove(char letter);
  void insertMedium(char letter);
  bool hasMedium(char letter) const;
  std::vector<char> ejected() const;  // drive letters in the order their media were ejected
  std::vector<DosRequest> requests() const;  // every VWIN32 DOS IOCTL call with its registers
  void removeVwin32();  // the system has no VWIN32 device
};

// ---- Files, programs and how programs were started ----

class Files {
 public:
  // A program file: starting it starts a simulated application that behaves as `behaviour` says
  // (its commandLine is replaced by the one it is started with).
  void addProgram(const std::string& path, AppSpec behaviour = {});
  // A document; `program` (a program file's path) opens it, or nothing when empty.
  void addDocument(const std::string& path, const std::string& program = "");
  void addFolder(const std::string& path);
  // A shortcut file (.lnk) that points to `target`.
  void addShortcut(const std::string& path, const std::string& target);
  void setText(const std::string& path, const std::string& text);  // a text file, e.g. SYSTEM.INI
  void remove(const std::string& path);
  bool exists(const std::string& path) const;
  std::vector<ProgramStart> starts() const;
  // The simulated application started by the n-th entry of starts(), if one was.
  std::optional<SimApp> startedApp(std::size_t index) const;
};

// What a Desktop holds for the above; its lifetime is the Desktop's.
class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  Apps apps;
  Session session;
  Drives drives;
  Files files;
};

}  // namespace winsim
