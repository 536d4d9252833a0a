// The rest of the machine as the test sets it up and reads it back: other applications, the end of
// the session, drives, and files with the programs started from them.
#include <algorithm>

#include "baton.h"
#include "kernel.h"
#include "machine_state.h"
#include "user_windows.h"
#include "winsim/desktop.h"
#include "winsim/machine.h"

namespace winsim {

namespace {

SimProcess& AppOf(const ProcessState* process) {
  SimProcess* app = FindSimulated(process);
  if (app == nullptr) {
    Fail("not a simulated application");
    static ProcessState nobody;
    static SimProcess none;
    none = SimProcess{};
    none.process = &nobody;
    return none;
  }
  return *app;
}

}  // namespace

Machine::Machine() = default;
Machine::~Machine() = default;

// ---- Other applications ----

DWORD SimApp::pid() const { return static_cast<DWORD>(process->pid); }

HWND SimApp::window(std::size_t index) const {
  const SimProcess& app = AppOf(process);
  if (index >= app.windows.size()) {
    Fail("the application has no window " + std::to_string(index));
    return nullptr;
  }
  return app.windows[index].handle;
}

std::vector<HWND> SimApp::windows() const {
  std::vector<HWND> list;
  for (const SimWindow& window : AppOf(process).windows) {
    if (FindWindowObject(window.handle) != nullptr) list.push_back(window.handle);
  }
  return list;
}

std::string SimApp::commandLine() const { return std::string(process->commandLine.data()); }
bool SimApp::ended() const { return process->ended; }
bool SimApp::terminated() const { return AppOf(process).terminated; }
UINT SimApp::exitCode() const { return static_cast<UINT>(process->exitCode); }
std::optional<std::uint64_t> SimApp::endedAtMs() const { return AppOf(process).endedAtMs; }
std::vector<Received> SimApp::received() const { return AppOf(process).received; }

std::vector<UINT> SimApp::messages() const {
  std::vector<UINT> list;
  for (const Received& message : AppOf(process).received) list.push_back(message.message);
  return list;
}

SimApp Apps::start(AppSpec behaviour) {
  std::size_t index = StartSimulated(std::move(behaviour), Role::Application);
  SimApp app;
  app.process = SimulatedApps()[index].process;
  return app;
}

std::vector<SimApp> Apps::all() const {
  std::vector<SimApp> list;
  for (const SimProcess& app : SimulatedApps()) {
    if (app.role == Role::System) continue;
    SimApp handle;
    handle.process = app.process;
    list.push_back(handle);
  }
  return list;
}

void Apps::hang(HWND handle) {
  if (!HangSimulatedWindow(handle)) Fail("hang: not a window of a simulated application");
}

void Apps::end(const SimApp& app, UINT exitCode) { EndSimulated(AppOf(app.process), exitCode, false); }

namespace {

// A top-level window of a running simulated application, or null after a failure.
Window* OwnWindowOfSimulated(HWND handle, const char* step) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || !window->owner->simulated || window->owner->ended || window->parent != nullptr) {
    Fail(std::string(step) + ": not a window of a running simulated application");
    return nullptr;
  }
  return window;
}

}  // namespace

void Apps::setTitle(HWND handle, const std::string& title) {
  if (Window* window = OwnWindowOfSimulated(handle, "setTitle")) window->title = title;
}

void Apps::show(HWND handle, bool visible) {
  Window* window = OwnWindowOfSimulated(handle, "show");
  if (window == nullptr) return;
  window->style = visible ? (window->style | WS_VISIBLE) : (window->style & ~static_cast<DWORD>(WS_VISIBLE));
}

DWORD Apps::pidOf(const App& app) const { return static_cast<DWORD>(app.process->pid); }

int Apps::openHandles() const { return static_cast<int>(KernelHandles().size()); }

int Apps::openHandles(const App& app) const {
  DWORD pid = pidOf(app);
  return static_cast<int>(std::count_if(KernelHandles().begin(), KernelHandles().end(), [pid](auto& entry) {
    return entry.second.holder != nullptr && static_cast<DWORD>(entry.second.holder->pid) == pid;
  }));
}

// ---- The end of the session ----

std::optional<EndKind> Session::end() const { return SessionEnd(); }
std::vector<ExitRequest> Session::exitRequests() const { return ExitRequests(); }
std::vector<BroadcastRecord> Session::broadcasts() const { return Broadcasts(); }
std::vector<PowerRequest> Session::powerRequests() const { return PowerRequests(); }
void Session::refuseStandby() { RefuseStandby(); }
int Session::screensaverStarts() const { return ScreensaverStarts(); }

std::optional<SimApp> Session::shell() const {
  for (const SimProcess& app : SimulatedApps()) {
    if (app.role == Role::Shell && !app.process->ended) {
      SimApp handle;
      handle.process = app.process;
      return handle;
    }
  }
  return std::nullopt;
}

void Session::removeShell() {
  for (SimProcess& app : SimulatedApps()) {
    if (app.role == Role::Shell) EndSimulated(app, 0, false);
  }
}

// ---- Drives ----

void Drives::add(char letter, DriveKind kind, bool hasMedium) { SetDrive(letter, kind, hasMedium); }
void Drives::remove(char letter) { RemoveDrive(letter); }
void Drives::insertMedium(char letter) { InsertMedium(letter); }
bool Drives::hasMedium(char letter) const { return DriveHasMedium(letter); }
std::vector<char> Drives::ejected() const { return EjectedMedia(); }
std::vector<DosRequest> Drives::requests() const { return DosRequests(); }
void Drives::removeVwin32() { RemoveVwin32(); }

// ---- Files ----

void Files::addProgram(const std::string& path, AppSpec behaviour) {
  AddFile(FileEntry{FileEntry::Program, path, std::move(behaviour), "", ""});
}

void Files::addDocument(const std::string& path, const std::string& program) {
  AddFile(FileEntry{FileEntry::Document, path, {}, program, ""});
}

void Files::addFolder(const std::string& path) {
  AddFile(FileEntry{FileEntry::Folder, path, {}, "", ""});
}

void Files::addShortcut(const std::string& path, const std::string& target) {
  AddFile(FileEntry{FileEntry::Document, path, {}, "", "", false});
  SetShortcutTarget(path, target);
}

void Files::setText(const std::string& path, const std::string& text) {
  AddFile(FileEntry{FileEntry::Text, path, {}, "", text});
}

void Files::remove(const std::string& path) { RemoveFile(path); }
bool Files::exists(const std::string& path) const { return PathExists(path); }
std::vector<ProgramStart> Files::starts() const { return ProgramStarts(); }

std::optional<SimApp> Files::startedApp(std::size_t index) const {
  ProcessState* process = StartedAppOf(index);
  if (process == nullptr) return std::nullopt;
  SimApp app;
  app.process = process;
  return app;
}

}  // namespace winsim
