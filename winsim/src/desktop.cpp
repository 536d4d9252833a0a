// The session and the baton between the test thread and the program copies it starts.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "machine_state.h"
#include "state.h"
#include "winsim/program.h"

namespace winsim {

namespace {

Platform* g_platform = nullptr;
thread_local ProcessState* t_process = nullptr;
std::string g_programModule;
std::string g_resourceFile;
int g_copies = 0;
std::function<void(const std::string&)> g_reporter;
std::vector<Platform*> g_outer;  // sessions left alone while a newer one runs

// The module handle of every program on Windows 95/98: an .exe always loads at this address.
constexpr std::uintptr_t ModuleBase = 0x00400000;

void Report(const std::string& text) {
  if (g_reporter) {
    g_reporter(text);
  } else {
    std::fprintf(stderr, "winsim: %s\n", text.c_str());
  }
}

// Waits, on a program thread, until the baton comes back to it.
void WaitForTurn(std::unique_lock<std::mutex>& lock, ProcessState* self) {
  P().turn.wait(lock, [&] { return P().running == self; });
  if (P().terminating) {
    lock.unlock();
    pthread_exit(nullptr);  // the session is over: the copy ends where it waits
  }
}

// Hands the baton to `process` and waits, on the test thread, until it is handed back.
void RunProcess(ProcessState* process) {
  std::unique_lock lock(P().mutex);
  P().running = process;
  P().turn.notify_all();
  P().turn.wait(lock, [] { return P().running == nullptr; });
}

}  // namespace

void RunScheduledEvents() {
  Platform& p = P();
  while (!p.scheduled.empty() && p.scheduled.begin()->first <= p.nowMs) {
    auto event = std::move(p.scheduled.begin()->second);
    p.scheduled.erase(p.scheduled.begin());
    event();
  }
}

// Runs every copy that has something to do until all of them wait.
void SettleAll() {
  Platform& p = P();
  for (int step = 0; step < 1000000; ++step) {
    ProcessState* ready = nullptr;
    for (auto& process : p.processes) {
      if (!process->simulated && !process->ended && HasWork(process.get())) {
        ready = process.get();
        break;
      }
    }
    if (ready == nullptr) return;
    RunProcess(ready);
  }
  Report("a program never stops to wait");
}

namespace {

void ProgramThread(ProcessState* process) {
  t_process = process;
  {
    std::unique_lock lock(P().mutex);
    WaitForTurn(lock, process);
  }
  int code = process->probe ? process->probe() : process->entry(process->instance);
  std::unique_lock lock(P().mutex);
  process->exitCode = code;
  process->ended = true;
  EndProcessResources(process);
  P().running = nullptr;
  process->threadDone = true;
  P().turn.notify_all();
}

void* LoadFreshCopy(const std::string& path) {
  // A distinct file per copy gives each copy its own globals, as a new process has.
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string copy = (folder / ("winsim-program-" + std::to_string(getpid()) + "-" +
                                std::to_string(++g_copies) + ".so"))
                         .string();
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    Report("cannot copy the program module " + path + ": " + error.message());
    return nullptr;
  }
  void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  std::filesystem::remove(copy, error);
  if (module == nullptr) Report(std::string("cannot load the program: ") + dlerror());
  return module;
}

}  // namespace

Platform& P() {
  if (g_platform == nullptr) {
    // A platform call with no session: it runs on an empty one of its own, and the test fails.
    static Platform empty;
    Report("a platform function was called while no Desktop exists");
    return empty;
  }
  return *g_platform;
}

void OnFailure(std::function<void(const std::string&)> reporter) { g_reporter = std::move(reporter); }

void Fail(const std::string& why) {
  ++P().failures;
  Report(why + "\nOn screen:\n" + DescribeScreen());
  ProcessState* self = t_process;
  if (self == nullptr) return;
  // The program cannot go on: it ends where it is and never runs again.
  EndAnyProcess(self, 0, true);
  for (;;) Park();
}

ProcessState* CurrentProcess() { return t_process; }

void SetProgram(const std::string& modulePath, const std::string& resourcePath) {
  g_programModule = modulePath;
  g_resourceFile = resourcePath;
}

void Park() {
  ProcessState* self = t_process;
  if (self == nullptr) return;  // the test thread never waits for a program
  std::unique_lock lock(P().mutex);
  P().running = nullptr;
  P().turn.notify_all();
  WaitForTurn(lock, self);
}

Desktop::Desktop(WindowsVersion version) {
  if (g_platform != nullptr) {
    Report("only one Desktop at a time: the older one waits until this one ends");
    g_outer.push_back(g_platform);
  }
  g_platform = new Platform;
  g_platform->version = version;
  g_platform->localOffsetMs = 9LL * 3600 * 1000;  // the session starts at 09:00:00.000
  if (!g_resourceFile.empty()) {
    auto file = res::load_res_file(g_resourceFile);
    if (file) {
      g_platform->resources = std::move(file).value();
    } else {
      Report("cannot read the program's resources: " + file.error());
    }
  }
}

Desktop::~Desktop() {
  Platform& p = P();
  {
    std::unique_lock lock(p.mutex);
    p.terminating = true;
  }
  for (auto& process : p.processes) {
    if (!process->simulated && !process->threadDone) {
      std::unique_lock lock(p.mutex);
      p.running = process.get();
      p.turn.notify_all();
    }
    if (process->thread.joinable()) process->thread.join();
  }
  for (auto& process : p.processes) {
    if (process->module != nullptr) dlclose(process->module);
  }
  delete g_platform;
  g_platform = nullptr;
  if (!g_outer.empty()) {
    g_platform = g_outer.back();
    g_outer.pop_back();
  }
}

App Desktop::start(const std::string& commandLine) {
  return startWithFullLine("C:\\HALTIX95\\HALTIX95.EXE " + commandLine);
}

namespace {

// A new process with its instance handle and command line, not started yet.
std::unique_ptr<ProcessState> NewProcess(const std::string& fullCommandLine) {
  Platform& p = P();
  auto process = std::make_unique<ProcessState>();
  process->pid = p.nextPid++;
  process->instance = reinterpret_cast<HINSTANCE>(ModuleBase);
  process->commandLine.assign(fullCommandLine.begin(), fullCommandLine.end());
  process->commandLine.push_back('\0');
  RegisterSystemClasses(process.get());
  return process;
}

// Starts the process's thread and runs it until it first waits.
App Launch(std::unique_ptr<ProcessState> process) {
  ProcessState* raw = process.get();
  P().processes.push_back(std::move(process));
  raw->thread = std::thread(ProgramThread, raw);
  RunProcess(raw);
  SettleAll();
  return App::Of(raw);
}

}  // namespace

App Desktop::startWithFullLine(const std::string& fullCommandLine) {
  auto process = NewProcess(fullCommandLine);
  if (!g_programModule.empty()) process->module = LoadFreshCopy(g_programModule);
  if (process->module != nullptr) {
    process->entry = reinterpret_cast<int (*)(HINSTANCE)>(dlsym(process->module, "HaltixEntry"));
  }
  if (process->entry == nullptr) {
    Fail(g_programModule.empty() ? "no program module configured (winsim::SetProgram)"
                                 : "the program cannot be started (no module or no HaltixEntry)");
    // A copy that never ran: ended at once, exit code 0.
    process->probe = [] { return 0; };
  }
  return Launch(std::move(process));
}

App Desktop::startProbe(std::function<int()> body, const std::string& fullCommandLine) {
  auto process = NewProcess(fullCommandLine);
  process->probe = std::move(body);
  return Launch(std::move(process));
}

void Desktop::settle() { SettleAll(); }

std::optional<Box> Desktop::openBox() const {
  const OpenBox* box = FrontBox();
  return box != nullptr ? std::optional<Box>(box->box) : std::nullopt;
}

int Desktop::failures() const { return P().failures; }

std::vector<Box> Desktop::boxes() const { return P().boxes; }
std::vector<UINT> Desktop::beeps() const { return P().beeps; }
std::vector<CallRecord> Desktop::log() const { return P().log; }

std::vector<std::string> Desktop::calls() const {
  std::vector<std::string> names;
  for (const CallRecord& record : P().log) names.push_back(record.function);
  return names;
}

bool SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  Window* target = FindWindowObject(window);
  if (target == nullptr || target->owner->ended) return false;
  if (target->owner->simulated) {
    *result = target->owner->answer(window, message, wParam, lParam);
    return true;
  }
  Incoming request;
  request.window = window;
  request.message = message;
  request.wParam = wParam;
  request.lParam = lParam;
  target->owner->incoming.push_back(&request);
  SettleAll();
  if (!request.done) {
    // The copy ended (or stopped for good) before it took the message: it stays undelivered.
    std::erase(target->owner->incoming, &request);
    Fail("a message sent to another program's window was never taken");
    return false;
  }
  *result = request.result;
  return true;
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
    target->owner->posted.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
  }
  settle();
}

std::vector<Desktop::Hotkey> Desktop::hotkeys() const {
  std::vector<Hotkey> list;
  for (const HotkeyEntry& entry : P().hotkeys) {
    list.push_back({entry.owner, entry.id, entry.modifiers, entry.key});
  }
  return list;
}

void Desktop::holdHotkey(UINT modifiers, UINT key) { P().heldHotkeys.emplace_back(modifiers, key); }

int Desktop::comInitialisations(const App& app) const { return app.process->comCount; }


// ---- Clock ----

void Clock::advance(std::chrono::milliseconds by) {
  Platform& p = P();
  std::uint64_t target = p.nowMs + static_cast<std::uint64_t>(by.count());
  SettleAll();
  for (;;) {
    std::optional<std::uint64_t> next;  // the earliest timer due by the target
    for (auto& process : p.processes) {
      if (process->ended) continue;
      for (const Timer& timer : process->timers) {
        if (timer.due <= target && (!next || timer.due < *next)) next = timer.due;
      }
    }
    if (!p.scheduled.empty() && p.scheduled.begin()->first <= target &&
        (!next || p.scheduled.begin()->first < *next)) {
      next = p.scheduled.begin()->first;
    }
    if (!next) break;
    if (*next > p.nowMs) p.nowMs = *next;
    RunScheduledEvents();
    SettleAll();
  }
  // A program may have waited past the target inside the advance; time never goes back.
  p.nowMs = std::max(p.nowMs, target);
  SettleAll();
}

void Clock::setLocalTime(int hour, int minute, int second, int millisecond) {
  Platform& p = P();
  std::int64_t wanted = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  p.localOffsetMs = wanted - static_cast<std::int64_t>(p.nowMs);
}

DWORD Clock::ticks() const { return static_cast<DWORD>(P().nowMs + 1000000); }
std::uint64_t Clock::now() const { return P().nowMs; }

// ---- App ----

bool App::ended() const { return process->ended; }
int App::exitCode() const { return process->exitCode; }
HINSTANCE App::instance() const { return process->instance; }

std::vector<HWND> App::windows() const {
  std::vector<HWND> list;
  for (auto& [handle, window] : P().windows) {
    if (window->owner == process && !window->destroyed) list.push_back(handle);
  }
  return list;
}

void* App::global(const char* name) const {
  return process->module != nullptr ? dlsym(process->module, name) : nullptr;
}

long App::call(const char* linkerName) {
  void* symbol = process->module != nullptr ? dlsym(process->module, linkerName) : nullptr;
  if (symbol == nullptr) {
    Fail(std::string("the program has no ") + linkerName);
    return 0;
  }
  if (process->ended) {
    Fail(std::string("call of ") + linkerName + " into a program that has ended");
    return 0;
  }
  auto function = reinterpret_cast<long (*)()>(symbol);
  Incoming task;
  task.task = [function] { return static_cast<LRESULT>(function()); };
  process->incoming.push_back(&task);
  for (int step = 0; step < 1000000 && !task.done; ++step) {
    if (process->ended) break;
    RunProcess(process);
  }
  if (!task.done) {
    std::erase(process->incoming, &task);
    Fail(std::string("the call of ") + linkerName + " did not return");
    return 0;
  }
  return static_cast<long>(task.result);
}

}  // namespace winsim

namespace winsim {

HWND Desktop::findWindow(const std::string& className, const std::string& title) const {
  for (auto& [handle, window] : P().windows) {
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

}  // namespace winsim
