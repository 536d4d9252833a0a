// The program copies (programs.cpp): each a fresh copy of the program module, or a probe, on a
// fiber of its own; the baton that lets exactly one of them, or the test, run at a time; and
// failures, reported with what is on screen.
#pragma once

#include <ucontext.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "process.h"

namespace winsim {

// A copy's fiber: its stack and, while it waits, its saved registers.
struct Fiber {
  ucontext_t context{};
  std::unique_ptr<char[]> stack;
};

// The baton: `running` is the process allowed to run; null means the test. Every copy runs on the
// test's thread as a fiber of its own, and `testContext` holds the test's place while one runs.
struct ProgramsState {
  ProcessState* running = nullptr;
  bool terminating = false;
  int failures = 0;
  ucontext_t testContext{};
  std::map<const ProcessState*, std::unique_ptr<Fiber>> fibers;
};

// The process whose code is running on this thread, or null on the test thread.
ProcessState* CurrentProcess();

// Where failures and the platform's complaints go; the default prints them to standard error.
void SetReporter(std::function<void(const std::string&)> reporter);
void Report(const std::string& text);
// What the user sees, for failure messages; set by the test-facing layer.
void SetScreenDescription(std::function<std::string()> describe);

// A step the test asked for cannot be done, or a program waits for something that never comes:
// the test fails with `why` and a description of the screen. On the test thread the step then
// returns doing nothing; on a program's thread that program copy ends where it is.
void Fail(const std::string& why);
int FailureCount();

// Called on a program thread when it has nothing to do: hands the baton to the test thread and
// returns when it is this thread's turn again.
void Park();
// On the test thread: runs every copy that has something to do until all of them wait.
void SettleAll();
// On the test thread: delivers a message from outside the programs (another program) in the
// window owner's thread and waits for its result; false when the window does not exist.
bool SendFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The program module and its compiled resources, set once before the first start.
void SetProgramFiles(const std::string& modulePath, const std::string& resourcePath);
const std::string& ProgramResourceFile();
// Modules kept loaded between copies and sessions, their globals reset for each new copy, in
// place of a fresh file copy and load for every start (winsim::KeepProgramModules).
void KeepProgramModulesLoaded(bool keep);
// Starts a fresh copy of the program with this whole command line and runs it until it waits.
ProcessState* StartProgramCopy(const std::string& fullCommandLine);
// Starts `body` as a program of its own (no module) and runs it until it waits.
ProcessState* StartProbeCopy(std::function<int()> body, const std::string& fullCommandLine);
// Runs a program function (by its linker name) in the copy, as if from its message loop.
long CallInCopy(ProcessState* process, const char* linkerName);
// A global of the copy's own module, by its linker name; null for a probe.
void* GlobalOf(const ProcessState* process, const char* linkerName);
// The session ends: every copy ends where it waits, and the modules are unloaded (or kept).
void EndPrograms();

}  // namespace winsim
