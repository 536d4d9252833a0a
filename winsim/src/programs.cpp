// The program copies and the baton between the test thread and them: a fresh copy of the program
// module per start (its own zeroed globals, as a new process has), each on a thread of its own,
// of which exactly one, or the test, runs at a time.
#include "programs.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "kernel.h"
#include "machine_state.h"
#include "sim.h"
#include "user_controls.h"
#include "user_queue.h"
#include "user_windows.h"

namespace winsim {

namespace {

thread_local ProcessState* t_process = nullptr;
std::string g_programModule;
std::string g_resourceFile;
int g_copies = 0;
std::function<void(const std::string&)> g_reporter;
std::function<std::string()> g_describeScreen;

// The module handle of every program on Windows 95/98: an .exe always loads at this address.
constexpr std::uintptr_t ModuleBase = 0x00400000;

ProgramsState& B() { return *S().programs; }

// Waits, on a program thread, until the baton comes back to it.
void WaitForTurn(std::unique_lock<std::mutex>& lock, ProcessState* self) {
  B().turn.wait(lock, [&] { return B().running == self; });
  if (B().terminating) {
    lock.unlock();
    pthread_exit(nullptr);  // the session is over: the copy ends where it waits
  }
}

// Hands the baton to `process` and waits, on the test thread, until it is handed back.
void RunProcess(ProcessState* process) {
  ProgramsState& baton = B();
  std::unique_lock lock(baton.mutex);
  baton.running = process;
  baton.turn.notify_all();
  baton.turn.wait(lock, [&] { return baton.running == nullptr; });
}

void ProgramThread(ProcessState* process) {
  t_process = process;
  {
    std::unique_lock lock(B().mutex);
    WaitForTurn(lock, process);
  }
  int code = process->probe ? process->probe() : process->entry(process->instance);
  std::unique_lock lock(B().mutex);
  process->exitCode = code;
  process->ended = true;
  EndProcessResources(process);
  B().running = nullptr;
  process->threadDone = true;
  B().turn.notify_all();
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

// A new process with its instance handle and command line, not started yet.
std::unique_ptr<ProcessState> NewProcess(const std::string& fullCommandLine) {
  auto process = std::make_unique<ProcessState>();
  process->instance = reinterpret_cast<HINSTANCE>(ModuleBase);
  process->commandLine.assign(fullCommandLine.begin(), fullCommandLine.end());
  process->commandLine.push_back('\0');
  RegisterSystemClasses(process.get());
  return process;
}

// Starts the process's thread and runs it until it first waits.
ProcessState* Launch(std::unique_ptr<ProcessState> process) {
  ProcessState* raw = AddProcess(std::move(process));
  raw->thread = std::thread(ProgramThread, raw);
  RunProcess(raw);
  SettleAll();
  return raw;
}

}  // namespace

void SetReporter(std::function<void(const std::string&)> reporter) {
  g_reporter = std::move(reporter);
}

void Report(const std::string& text) {
  if (g_reporter) {
    g_reporter(text);
  } else {
    std::fprintf(stderr, "winsim: %s\n", text.c_str());
  }
}

void SetScreenDescription(std::function<std::string()> describe) {
  g_describeScreen = std::move(describe);
}

void Fail(const std::string& why) {
  ++B().failures;
  Report(why + "\nOn screen:\n" + (g_describeScreen ? g_describeScreen() : std::string()));
  ProcessState* self = t_process;
  if (self == nullptr) return;
  // The program cannot go on: it ends where it is and never runs again.
  EndAnyProcess(self, 0, true);
  for (;;) Park();
}

int FailureCount() { return B().failures; }

ProcessState* CurrentProcess() { return t_process; }

void Park() {
  ProcessState* self = t_process;
  if (self == nullptr) return;  // the test thread never waits for a program
  std::unique_lock lock(B().mutex);
  B().running = nullptr;
  B().turn.notify_all();
  WaitForTurn(lock, self);
}

void SettleAll() {
  for (int step = 0; step < 1000000; ++step) {
    ProcessState* ready = nullptr;
    for (auto& process : Processes()) {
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

void SetProgramFiles(const std::string& modulePath, const std::string& resourcePath) {
  g_programModule = modulePath;
  g_resourceFile = resourcePath;
}

const std::string& ProgramResourceFile() { return g_resourceFile; }

ProcessState* StartProgramCopy(const std::string& fullCommandLine) {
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

ProcessState* StartProbeCopy(std::function<int()> body, const std::string& fullCommandLine) {
  auto process = NewProcess(fullCommandLine);
  process->probe = std::move(body);
  return Launch(std::move(process));
}

void* GlobalOf(const ProcessState* process, const char* linkerName) {
  return process->module != nullptr ? dlsym(process->module, linkerName) : nullptr;
}

long CallInCopy(ProcessState* process, const char* linkerName) {
  void* symbol = GlobalOf(process, linkerName);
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

void EndPrograms() {
  ProgramsState& baton = B();
  {
    std::unique_lock lock(baton.mutex);
    baton.terminating = true;
  }
  for (auto& process : Processes()) {
    if (!process->simulated && !process->threadDone) {
      std::unique_lock lock(baton.mutex);
      baton.running = process.get();
      baton.turn.notify_all();
    }
    if (process->thread.joinable()) process->thread.join();
  }
  for (auto& process : Processes()) {
    if (process->module != nullptr) dlclose(process->module);
  }
}

}  // namespace winsim
