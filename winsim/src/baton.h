// The baton (baton.cpp): every program copy and probe runs as a fiber of its own on the test's
// thread, and exactly one of them, or the test, runs at a time; which one runs now; and failures,
// which end the copy that fails where it is.
#pragma once

#include <ucontext.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process.h"

namespace winsim {

// A copy's fiber: its stack, while it waits its saved registers, and what it runs.
struct Fiber {
  ucontext_t context{};
  std::unique_ptr<char[]> stack;
  std::function<void()> body;
};

// The baton: `running` is the process allowed to run; null means the test. Every copy runs on the
// test's thread as a fiber of its own, and `testContext` holds the test's place while one runs.
struct BatonState {
  ProcessState* running = nullptr;
  bool terminating = false;
  int failures = 0;
  ucontext_t testContext{};
  std::map<const ProcessState*, std::unique_ptr<Fiber>> fibers;
};

// The process whose code is running on this thread, or null on the test thread.
ProcessState* CurrentProcess();

// A step the test asked for cannot be done, or a program waits for something that never comes:
// the test fails with `why` and a description of the screen. On the test thread the step then
// returns doing nothing; on a program's thread that program copy ends where it is.
void Fail(const std::string& why);
int FailureCount();

// Called on a program thread when it has nothing to do: hands the baton to the test thread and
// returns when it is this thread's turn again.
void Park();

// Makes the process's fiber, which runs `body` when the process is first run; the session's end
// while the copy waits ends the body where it waits.
void MakeFiber(ProcessState* process, std::function<void()> body);
bool HasFiber(const ProcessState* process);
// On the test's thread: hands the baton to `process` and returns when the copy waits or ends.
void RunProcess(ProcessState* process);
// The session ends: every fiber of `processes` that still waits ends where it waits, and its stack
// is kept for the copies of the next session.
void EndFibers(const std::vector<std::unique_ptr<ProcessState>>& processes);

}  // namespace winsim
