// The test-facing session: Desktop, the clock, the registry and faults as the test sets them up,
// and the program copies as App.
#include <algorithm>

#include "baton.h"
#include "clock.h"
#include "desktop/screen.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "programs.h"
#include "registry.h"
#include "report.h"
#include "sim.h"
#include "user_boxes.h"
#include "user_queue.h"
#include "user_resources.h"
#include "user_windows.h"
#include "winsim/desktop.h"
#include "winsim/program.h"

namespace winsim {

void SetProgram(const std::string& modulePath, const std::string& resourcePath) {
  SetProgramFiles(modulePath, resourcePath);
}

void KeepProgramModules(bool keep) { KeepProgramModulesLoaded(keep); }

void OnFailure(std::function<void(const std::string&)> reporter) { SetReporter(std::move(reporter)); }

void Desktop::setCodePage(unsigned codePage) { S().codePage = codePage; }

Desktop::Desktop(WindowsVersion version) {
  OpenSession(version);
  SetScreenDescription(DescribeScreen);
  if (!ProgramResourceFile().empty()) LoadProgramResources(ProgramResourceFile());
}

Desktop::~Desktop() {
  EndPrograms();
  CloseSession();
}

App Desktop::start(const std::string& commandLine) {
  return startWithFullLine("C:\\HALTIX95\\HALTIX95.EXE " + commandLine);
}

App Desktop::startWithFullLine(const std::string& fullCommandLine) {
  return App::Of(StartProgramCopy(fullCommandLine));
}

App Desktop::startProbe(std::function<int()> body, const std::string& fullCommandLine) {
  return App::Of(StartProbeCopy(std::move(body), fullCommandLine));
}

void Desktop::settle() { SettleAll(); }

std::optional<Box> Desktop::openBox() const {
  const OpenBox* box = FrontBox();
  return box != nullptr ? std::optional<Box>(box->box) : std::nullopt;
}

std::vector<Box> Desktop::openBoxes() const { return OpenBoxesFrontFirst(); }

int Desktop::failures() const { return FailureCount(); }

std::vector<Box> Desktop::boxes() const { return BoxesShown(); }
std::vector<UINT> Desktop::beeps() const { return Beeps(); }
std::vector<CallRecord> Desktop::log() const { return CallLog(); }

std::vector<std::string> Desktop::calls() const {
  std::vector<std::string> names;
  for (const CallRecord& record : CallLog()) names.push_back(record.function);
  return names;
}

LRESULT Desktop::send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  SendFromOutside(window, message, wParam, lParam, &result);
  return result;
}

void Desktop::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* target = FindWindowObject(window);
  if (target == nullptr || target->owner->ended) return;
  if (target->owner->simulated) {
    PostToSimulated(target, message, wParam, lParam);  // it has no queue: its behaviour takes it
  } else {
    PostToQueue(target->owner, MSG{window, message, wParam, lParam, 0, {0, 0}});
  }
  settle();
}

std::vector<Desktop::Hotkey> Desktop::hotkeys() const {
  std::vector<Hotkey> list;
  for (const HotkeyEntry& entry : Hotkeys()) {
    list.push_back({entry.owner, entry.id, entry.modifiers, entry.key});
  }
  return list;
}

void Desktop::holdHotkey(UINT modifiers, UINT key) { HoldHotkey(modifiers, key); }

int Desktop::comInitialisations(const App& app) const { return app.process->comCount; }

std::vector<TimerInfo> Desktop::timers(const App& app) const {
  std::vector<TimerInfo> list;
  if (app.process->ended) return list;
  for (const Timer& timer : app.process->timers) {
    list.push_back({timer.window, timer.id, timer.elapseMs, timer.callback, timer.due});
  }
  return list;
}

HWND Desktop::findWindow(const std::string& className, const std::string& title) const {
  for (auto& [handle, window] : AllWindows()) {
    if (!window->destroyed && Upper(window->className) == Upper(className) &&
        window->title == title) {
      return handle;
    }
  }
  return nullptr;
}

std::optional<WindowInfo> Desktop::window(HWND handle) const {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return std::nullopt;
  WindowInfo info;
  info.className = window->className;
  info.title = window->title;
  info.style = window->style;
  info.exStyle = window->exStyle;
  info.x = window->x, info.y = window->y, info.width = window->width, info.height = window->height;
  info.visible = IsWindowVisible(handle) != FALSE;
  info.enabled = (window->style & WS_DISABLED) == 0;
  info.parent = (window->style & WS_CHILD) ? window->parent : nullptr;
  info.owner = (window->style & WS_CHILD) ? nullptr : window->ownerWindow;
  info.id = window->id;
  info.classIcon = window->classIcon;
  info.classIconName = IconName(window->classIcon);
  if (window->windowClass != nullptr) info.classCursorName = IconName(window->windowClass->wc.hCursor);
  return info;
}

// ---- Clock ----

void Clock::advance(std::chrono::milliseconds by) {
  AdvanceClock(static_cast<std::uint64_t>(by.count()));
}

void Clock::setLocalTime(int hour, int minute, int second, int millisecond) {
  SetLocalTimeOfDay(((hour * 60LL + minute) * 60 + second) * 1000 + millisecond);
}

DWORD Clock::ticks() const { return static_cast<DWORD>(NowMs() + 1000000); }
std::uint64_t Clock::now() const { return NowMs(); }

// ---- Registry ----

void Registry::set(HKEY root, const std::string& key, const std::string& name, DWORD type,
                   std::vector<std::uint8_t> data) {
  StoreRegistryValue(root, key, name, RegistryValue{type, std::move(data)});
}

void Registry::setString(HKEY root, const std::string& key, const std::string& name,
                         const std::string& text) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  set(root, key, name, REG_SZ, std::move(data));
}

std::optional<RegistryValue> Registry::get(HKEY root, const std::string& key,
                                           const std::string& name) const {
  return ReadRegistryValue(root, key, name);
}

bool Registry::keyExists(HKEY root, const std::string& key) const {
  return RegistryKeyExists(root, key);
}

std::vector<std::string> Registry::valueNames(HKEY root, const std::string& key) const {
  return RegistryValueNames(root, key);
}

void Registry::createKey(HKEY root, const std::string& key) { CreateRegistryKey(root, key); }
int Registry::openHandles() const { return OpenRegistryKeys(); }
int Registry::callCount() const { return RegistryCalls(); }

// ---- Faults ----

void Faults::add(Fault fault) { AddFault(std::move(fault)); }

FaultRule Faults::fail(const std::string& function) {
  Fault fault;
  fault.function = function;
  FaultRule rule;
  rule.fault = AddFault(fault);
  return rule;
}

void Faults::clear() { ClearFaults(); }

FaultRule& FaultRule::fromCall(int n) {
  fault->fromCall = n;
  return *this;
}

FaultRule& FaultRule::times(int count) {
  fault->times = count;
  return *this;
}

FaultRule& FaultRule::withError(DWORD error) {
  fault->error = error;
  return *this;
}

FaultRule& FaultRule::onlyFor(const std::string& argument) {
  fault->argument = argument;
  return *this;
}

// ---- App ----

bool App::ended() const { return process->ended; }
int App::exitCode() const { return process->exitCode; }
HINSTANCE App::instance() const { return process->instance; }

std::vector<HWND> App::windows() const {
  std::vector<HWND> list;
  for (auto& [handle, window] : AllWindows()) {
    if (window->owner == process && !window->destroyed) list.push_back(handle);
  }
  return list;
}

void* App::global(const char* name) const { return GlobalOf(process, name); }

long App::call(const char* linkerName) { return CallInCopy(process, linkerName); }

}  // namespace winsim
