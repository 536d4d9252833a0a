// The session: one small object that holds the state of every platform area. Each area's state is
// a struct of its own, defined beside the area's code, made when the area is first used in the
// session and gone with the session.
// A Desktop opens one session and closes it.
#pragma once

#include <memory>

#include "winsim/records.h"

namespace winsim {

struct BatonState;      // baton.cpp: the baton between the test and the program copies
struct KernelState;     // kernel.cpp: the processes, handle numbers, the version, the call log
struct ClockState;      // clock.cpp: virtual time and the platform events due at a time
struct FaultsState;     // faults.cpp
struct RegistryState;   // registry.cpp
struct WindowsState;    // user_windows.cpp: every window, the z-order, the foreground
struct QueueState;      // user_queue.cpp: the keys held, the pointer, timer ids, hotkeys
struct DialogsState;    // user_dialogs.cpp
struct BoxesState;      // user_boxes.cpp: boxes shown, scripted answers, beeps
struct MenusState;      // user_menus.cpp
struct ResourcesState;  // user_resources.cpp: the module's resources, icons, accelerators
struct CommonDialogsState;  // commdlg.cpp: the open-file dialogs open
struct TrayState;       // shell.cpp: the notification area
struct ShellState;      // shell_link.cpp: special folders, links, shell starts
struct GdiState;        // gdi.cpp
struct AppsState;       // processes.cpp: simulated applications, kernel handles
struct EndState;        // session.cpp: the end of the session, broadcasts, power
struct DrivesState;     // drives.cpp
struct FilesState;      // files.cpp

struct Sim {
  explicit Sim(WindowsVersion version);
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  WindowsVersion version;
  // The system's ANSI code page, chosen when Windows was installed (1252 for Western Europe and
  // the Americas, 932 Japanese, 936 Simplified Chinese, 949 Korean, 950 Traditional Chinese).
  unsigned codePage = 1252;
  // The rest of the machine first: it goes after the processes and windows that refer to it.
  std::shared_ptr<AppsState> apps;
  std::shared_ptr<EndState> end;
  std::shared_ptr<DrivesState> drives;
  std::shared_ptr<FilesState> files;
  std::shared_ptr<GdiState> gdi;
  std::shared_ptr<ShellState> shell;
  std::shared_ptr<BatonState> baton;
  std::shared_ptr<KernelState> kernel;
  std::shared_ptr<ClockState> clock;
  std::shared_ptr<FaultsState> faults;
  std::shared_ptr<RegistryState> registry;
  std::shared_ptr<WindowsState> windows;
  std::shared_ptr<QueueState> queue;
  std::shared_ptr<DialogsState> dialogs;
  std::shared_ptr<BoxesState> boxes;
  std::shared_ptr<MenusState> menus;
  std::shared_ptr<ResourcesState> resources;
  std::shared_ptr<CommonDialogsState> commonDialogs;
  std::shared_ptr<TrayState> tray;
};

// The current session. Without one (no Desktop), platform calls run on an empty session of their
// own and the test fails.
Sim& S();

// An area's state in the current session, made on first use.
template <class State>
State& AreaOf(std::shared_ptr<State>& slot) {
  if (!slot) slot = std::make_shared<State>();
  return *slot;
}

// A Desktop opens a session; a second one opened meanwhile runs until it is closed, and the older
// one goes on after it.
void OpenSession(WindowsVersion version);
void CloseSession();

}  // namespace winsim
