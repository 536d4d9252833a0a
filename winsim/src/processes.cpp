// Simulated other applications and their windows, kernel handles, waits, and the enumeration of
// every top-level window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "baton.h"
#include "clock.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "sim.h"
#include "tray.h"
#include "user_menus.h"
#include "user_queue.h"
#include "user_windows.h"

namespace winsim {

struct AppsState {
  bool prepared = false;  // the standard installation has been set up in the session
  bool preparing = false;
  // Windows of the standard installation take handles below every program's, so that they come
  // first in the enumeration, as windows of a system that started before any program.
  std::uintptr_t nextSystemHandle = 0x1000;
  std::deque<SimProcess> apps;  // references stay valid: entries are only appended
  std::map<HANDLE, KernelObject> handles;
  HWND desktopWindow = nullptr;
};

namespace {

AppsState& A() {
  EnsureMachine();
  return AreaOf(S().apps);
}

constexpr DWORD ThreadIdBit = 0x20000000;  // thread ids: the process id with this bit
constexpr LRESULT QueryDeny = 0x424D5144;  // BROADCAST_QUERY_DENY
constexpr WPARAM QuerySuspend = 0;         // PBT_APMQUERYSUSPEND
constexpr WPARAM ScreenSaveMask = 0xFFF0;  // the low four bits of a system command are the system's

AppSpec ShellSpec() {
  AppSpec behaviour;
  behaviour.commandLine = "C:\\WINDOWS\\EXPLORER.EXE";
  behaviour.windows = {AppWindow{"Progman", "Program Manager", true, false},
                  AppWindow{"Shell_TrayWnd", "", true, false}};
  return behaviour;
}

HWND NewWindowHandle() {
  AppsState& m = AreaOf(S().apps);
  if (!m.preparing) return static_cast<HWND>(NewHandle());
  m.nextSystemHandle += 4;
  return reinterpret_cast<HWND>(m.nextSystemHandle);
}

void PrepareMachine() {
  AppsState& m = AreaOf(S().apps);
  m.preparing = true;
  AppSpec system;
  system.commandLine = "C:\\WINDOWS\\SYSTEM\\KERNEL32.DLL";
  system.windows = {};
  std::size_t index = StartSimulated(system, Role::System);
  SimProcess& kernel = m.apps[index];
  auto desktop = std::make_unique<Window>();
  desktop->handle = NewWindowHandle();
  desktop->owner = kernel.process;
  desktop->className = "#32769";
  desktop->style = WS_VISIBLE | WS_POPUP;
  desktop->width = 640, desktop->height = 480;
  m.desktopWindow = desktop->handle;
  kernel.windows.push_back(SimWindow{desktop->handle, false, 0});
  AddWindow(std::move(desktop));
  StartSimulated(ShellSpec(), Role::Shell);
  m.preparing = false;
  InstallStandardFiles();
  InstallStandardDrives();
}

SimWindow* FindSimWindow(SimProcess& app, HWND handle) {
  for (SimWindow& window : app.windows) {
    if (window.handle == handle) return &window;
  }
  return nullptr;
}

void ForgetWindow(HWND handle) {
  if (Window* window = FindWindowObject(handle)) window->destroyed = true;
}

bool HasWindowsLeft(const SimProcess& app) {
  return std::any_of(app.windows.begin(), app.windows.end(),
                     [](const SimWindow& w) { return FindWindowObject(w.handle) != nullptr; });
}

// What a simulated application does with one message; its result is the answer.
LRESULT Behave(SimProcess& app, HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
               bool posted) {
  if (app.process->ended || FindWindowObject(handle) == nullptr) return 0;
  app.received.push_back(Received{handle, message, wParam, lParam, posted, NowMs()});
  const AppSpec& behaviour = app.behaviour;
  switch (message) {
    case WM_QUERYENDSESSION:
      return behaviour.refusesEndSession ? FALSE : TRUE;
    case WM_ENDSESSION:
      if (wParam != FALSE && behaviour.endsOnEndSession) EndSimulated(app, behaviour.exitCode, false);
      return 0;
    case WM_QUIT:
      if (behaviour.endsOnQuit) EndSimulated(app, static_cast<UINT>(wParam), false);
      return 0;
    case WM_CLOSE:
      // The window goes; an application whose last window has gone ends.
      ForgetWindow(handle);
      if (!HasWindowsLeft(app)) EndSimulated(app, 0, false);
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == QuerySuspend && behaviour.refusesSuspend) return QueryDeny;
      return TRUE;
    case WM_SYSCOMMAND:
      if (app.role == Role::System && (wParam & ScreenSaveMask) == SC_SCREENSAVE) {
        StartScreensaver();
      }
      return 0;
    default:
      return 0;
  }
}

// The message is processed `delayMs` from now, unless the application has gone by then.
void BehaveLater(SimProcess& app, std::uint64_t delayMs, HWND handle, UINT message, WPARAM wParam,
                 LPARAM lParam, bool posted) {
  SimProcess* target = &app;
  Schedule(NowMs() + delayMs, [=] { Behave(*target, handle, message, wParam, lParam, posted); });
}

std::uint64_t CountedHungAt(const SimWindow& window) { return window.hungSinceMs + HungAfterMs; }

ProcessState* FindProcess(DWORD pid) {
  for (auto& process : Processes()) {
    if (static_cast<DWORD>(process->pid) == pid) return process.get();
  }
  return nullptr;
}

std::string DescribeProcess(const ProcessState* process) {
  return std::string(process->commandLine.data());
}

}  // namespace

void EnsureMachine() {
  AppsState& m = AreaOf(S().apps);
  if (!m.prepared) {
    m.prepared = true;
    PrepareMachine();
  }
}

std::deque<SimProcess>& SimulatedApps() { return A().apps; }

HWND DesktopWindow() { return A().desktopWindow; }

KernelObject* FindKernelObject(HANDLE handle) {
  auto found = A().handles.find(handle);
  return found == A().handles.end() ? nullptr : &found->second;
}

const std::map<HANDLE, KernelObject>& KernelHandles() { return A().handles; }

SimProcess* FindSimulated(const ProcessState* process) {
  for (SimProcess& app : SimulatedApps()) {
    if (app.process == process) return &app;
  }
  return nullptr;
}

std::size_t StartSimulated(AppSpec behaviour, Role role) {
  AppsState& m = A();  // the standard installation comes first
  auto process = std::make_unique<ProcessState>();
  process->simulated = true;
  process->instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x00400000u));
  process->commandLine.assign(behaviour.commandLine.begin(), behaviour.commandLine.end());
  process->commandLine.push_back('\0');
  process->answer = [](HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendToSimulated(FindWindowObject(handle), message, wParam, lParam);
  };
  ProcessState* raw = AddProcess(std::move(process));

  m.apps.push_back(SimProcess{});
  SimProcess& app = m.apps.back();
  app.process = raw;
  app.behaviour = behaviour;
  app.role = role;
  int offset = 0;
  for (const AppWindow& shape : behaviour.windows) {
    auto window = std::make_unique<Window>();
    window->handle = NewWindowHandle();
    window->owner = raw;
    window->className = shape.className;
    window->title = shape.title;
    window->style = shape.visible ? WS_VISIBLE : 0;
    window->x = window->y = 20 * offset++;
    window->width = 320, window->height = 200;
    app.windows.push_back(SimWindow{window->handle, shape.hung, NowMs()});
    AddWindow(std::move(window));
  }
  if (behaviour.endsAfter) {
    SimProcess* target = &app;
    Schedule(NowMs() + static_cast<std::uint64_t>(behaviour.endsAfter->count()),
             [target] { EndSimulated(*target, target->behaviour.exitCode, false); });
  }
  return m.apps.size() - 1;
}

void EndProcessResources(ProcessState* process) {
  EndWindowsOf(process);
  EndQueueOf(process);
  ForgetMenusOf(process);
}

void EndSimulated(SimProcess& app, UINT exitCode, bool terminated) {
  ProcessState* process = app.process;
  if (process->ended) return;
  process->ended = true;
  process->exitCode = static_cast<int>(exitCode);
  app.terminated = terminated;
  app.endedAtMs = NowMs();
  EndProcessResources(process);
  // The notification area is the shell's: its icons go with it.
  if (app.role == Role::Shell) ClearTray();
}

void EndAnyProcess(ProcessState* process, UINT exitCode, bool terminated) {
  if (SimProcess* app = FindSimulated(process)) {
    EndSimulated(*app, exitCode, terminated);
    return;
  }
  if (process->ended) return;
  process->ended = true;  // the copy's thread is not run again
  process->exitCode = static_cast<int>(exitCode);
  EndProcessResources(process);
}

LRESULT SendToSimulated(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return 0;
  SimProcess* app = FindSimulated(window->owner);
  if (app == nullptr || app->process->ended) return 0;
  SimWindow* target = FindSimWindow(*app, window->handle);
  if (target != nullptr && target->hung) {
    Fail("SendMessageA to a hung window never returns: " + DescribeProcess(app->process));
    return 0;
  }
  AdvanceTo(NowMs() + static_cast<std::uint64_t>(app->behaviour.answerTime.count()));
  return Behave(*app, window->handle, message, wParam, lParam, false);
}

BOOL PostToSimulated(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
  SimProcess* app = window != nullptr ? FindSimulated(window->owner) : nullptr;
  if (app == nullptr || app->process->ended) return FALSE;
  SimWindow* target = FindSimWindow(*app, window->handle);
  if (target != nullptr && target->hung) {
    // A hung thread never takes it: it stays in the queue.
    app->process->posted.push_back(MSG{window->handle, message, wParam, lParam, 0, {0, 0}});
    return TRUE;
  }
  auto delay = static_cast<std::uint64_t>(app->behaviour.answerTime.count());
  if (delay == 0) {
    Behave(*app, window->handle, message, wParam, lParam, true);
  } else {
    BehaveLater(*app, delay, window->handle, message, wParam, lParam, true);
  }
  return TRUE;
}

bool SendWithin(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                bool abortIfHung, LRESULT* result) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr || window->owner->ended) return false;
  SimProcess* app = FindSimulated(window->owner);
  if (app == nullptr) {
    // A program copy's window: its thread answers, at once on the virtual clock.
    *result = SendMessageA(handle, message, wParam, lParam);
    return true;
  }
  std::uint64_t start = NowMs();
  SimWindow* target = FindSimWindow(*app, handle);
  if (target != nullptr && target->hung) {
    std::uint64_t giveUp = start + timeoutMs;
    if (abortIfHung) giveUp = std::min(giveUp, std::max(start, CountedHungAt(*target)));
    AdvanceTo(giveUp);
    return false;
  }
  auto answerTime = static_cast<std::uint64_t>(app->behaviour.answerTime.count());
  if (answerTime <= timeoutMs) {
    AdvanceTo(start + answerTime);
    *result = Behave(*app, handle, message, wParam, lParam, false);
    return true;
  }
  // The sender gives up; the application still processes the message when it gets to it.
  AdvanceTo(start + timeoutMs);
  BehaveLater(*app, answerTime - timeoutMs, handle, message, wParam, lParam, false);
  return false;
}

std::vector<HWND> TopLevelWindows() {
  HWND desktop = DesktopWindow();
  std::vector<HWND> list;
  for (auto& [handle, window] : AllWindows()) {
    if (window->destroyed || window->owner->ended || (window->style & WS_CHILD) != 0) continue;
    if (handle != desktop) list.push_back(handle);
  }
  return list;
}

std::vector<HWND> TopLevelWindowsFrontFirst() {
  std::vector<HWND> live = TopLevelWindows();
  std::vector<HWND> list;
  for (HWND handle : ZOrder()) {
    if (std::find(live.begin(), live.end(), handle) != live.end()) list.push_back(handle);
  }
  return list;
}

HANDLE NewKernelHandle(KernelObject object) {
  HANDLE handle = NewHandle();
  A().handles[handle] = std::move(object);
  return handle;
}

bool HangSimulatedWindow(HWND handle) {
  Window* window = FindWindowObject(handle);
  SimProcess* app = window != nullptr ? FindSimulated(window->owner) : nullptr;
  SimWindow* target = app != nullptr ? FindSimWindow(*app, handle) : nullptr;
  if (target == nullptr) return false;
  target->hung = true;
  target->hungSinceMs = NowMs();
  return true;
}

}  // namespace winsim

using namespace winsim;

extern "C" {

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM value) {
  Log("EnumWindows", {Hex(static_cast<std::uintptr_t>(value))});
  // The list is taken first: a window destroyed during the walk is still handed to the callback.
  for (HWND window : TopLevelWindowsFrontFirst()) {
    if (!callback(window, value)) return FALSE;
  }
  return TRUE;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR title) {
  Log("FindWindowA", {className != nullptr ? className : "(null)", title != nullptr ? title : "(null)"});
  for (HWND handle : TopLevelWindows()) {
    Window* window = FindWindowObject(handle);
    if (className != nullptr && Upper(window->className) != Upper(className)) continue;
    if (title != nullptr && window->title != title) continue;
    return handle;
  }
  return nullptr;
}

DWORD WINAPI GetWindowThreadProcessId(HWND handle, LPDWORD processId) {
  EnsureMachine();
  Window* window = FindWindowObject(handle);
  if (window == nullptr || window->owner->ended) return 0;
  if (processId != nullptr) *processId = static_cast<DWORD>(window->owner->pid);
  return ThreadIdBit | static_cast<DWORD>(window->owner->pid);
}

DWORD WINAPI GetCurrentProcessId() {
  ProcessState* process = CurrentProcess();
  return process != nullptr ? static_cast<DWORD>(process->pid) : 0;
}

HANDLE WINAPI OpenProcess(DWORD access, BOOL inherit, DWORD processId) {
  Log("OpenProcess", {Hex(access), std::to_string(inherit), Hex(processId)});
  DWORD error = 0;
  if (TakeFault("OpenProcess", std::to_string(processId), ERROR_ACCESS_DENIED, &error)) return nullptr;
  ProcessState* target = FindProcess(processId);
  if (target == nullptr || target->ended) return nullptr;
  return NewKernelHandle(KernelObject{HandleKind::Process, target, CurrentProcess(), access, ""});
}

LRESULT WINAPI SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT flags, UINT timeoutMs, PDWORD_PTR result) {
  Log("SendMessageTimeoutA", {Hex(reinterpret_cast<std::uintptr_t>(window)), Hex(message),
                              Hex(wParam), Hex(static_cast<std::uintptr_t>(lParam)), Hex(flags),
                              std::to_string(timeoutMs)});
  EnsureMachine();
  LRESULT answer = 0;
  if (!SendWithin(window, message, wParam, lParam, timeoutMs, (flags & SMTO_ABORTIFHUNG) != 0,
                  &answer)) {
    return 0;
  }
  if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
  return 1;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  Log("WaitForSingleObject", {Hex(reinterpret_cast<std::uintptr_t>(handle)), Hex(timeoutMs)});
  KernelObject* object = FindKernelObject(handle);
  if (object == nullptr || object->target == nullptr) return WAIT_FAILED;  // files do not signal
  if (object->kind == HandleKind::Process && (object->access & SYNCHRONIZE) == 0) {
    return WAIT_FAILED;
  }
  ProcessState* target = object->target;
  std::optional<std::uint64_t> deadline;
  if (timeoutMs != INFINITE) deadline = NowMs() + timeoutMs;
  // Time runs forward event by event until the process ends or the time-out is reached.
  while (!target->ended) {
    std::optional<std::uint64_t> next = NextEventAt();
    if (!next || (deadline && *next > *deadline)) break;
    AdvanceTo(*next);
  }
  if (target->ended) return WAIT_OBJECT_0;
  if (!deadline) {
    Fail("WaitForSingleObject(INFINITE) on a process that never ends: " +
         DescribeProcess(target));
    return WAIT_FAILED;
  }
  AdvanceTo(*deadline);
  return WAIT_TIMEOUT;
}

BOOL WINAPI TerminateProcess(HANDLE handle, UINT exitCode) {
  Log("TerminateProcess", {Hex(reinterpret_cast<std::uintptr_t>(handle)), std::to_string(exitCode)});
  KernelObject* object = FindKernelObject(handle);
  if (object == nullptr || object->kind != HandleKind::Process) return FALSE;
  if ((object->access & PROCESS_TERMINATE) == 0 || object->target->ended) return FALSE;
  ProcessState* target = object->target;
  EndAnyProcess(target, exitCode, true);
  if (target == CurrentProcess()) {
    for (;;) Park();  // a process that terminates itself does not return
  }
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  Log("CloseHandle", {Hex(reinterpret_cast<std::uintptr_t>(handle))});
  return A().handles.erase(handle) != 0 ? TRUE : FALSE;
}

}  // extern "C"
