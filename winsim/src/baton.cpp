// The baton between the test and the program copies: each copy on a fiber of its own on the
// test's thread, of which exactly one, or the test, runs at a time; failures.
#include "baton.h"

#include <ucontext.h>

#include "machine_state.h"
#include "report.h"
#include "sim.h"

#if defined(__SANITIZE_ADDRESS__)
#define WINSIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WINSIM_ASAN 1
#endif
#endif
#ifndef WINSIM_ASAN
#define WINSIM_ASAN 0
#endif
#if WINSIM_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace winsim {

namespace {

ProcessState* t_process = nullptr;  // the copy whose code runs now; null: the test's

BatonState& B() { return AreaOf(S().baton); }

// Each copy runs as a fiber on the test's own thread: a stack of its own and its registers saved
// while it waits. Handing the baton over is a switch of stacks, so no thread is made for a copy
// and none is woken for a step. The address sanitizer is told of every switch, so that it knows
// which stack is in use.
constexpr std::size_t FiberStackSize = 1 << 20;
std::vector<std::unique_ptr<char[]>> g_freeStacks;  // stacks of ended sessions, for the next copies
ProcessState* g_starting = nullptr;   // the copy whose fiber starts now
#if WINSIM_ASAN
const void* g_testStackBottom = nullptr;  // the test's stack, as the sanitizer last saw it
std::size_t g_testStackSize = 0;
#endif

// The session is over while the copy waits: thrown out of Park, caught where the copy started.
struct CopyEnds {};

std::unique_ptr<char[]> TakeStack() {
  if (g_freeStacks.empty()) return std::make_unique<char[]>(FiberStackSize);
  std::unique_ptr<char[]> stack = std::move(g_freeStacks.back());
  g_freeStacks.pop_back();
#if WINSIM_ASAN
  __asan_unpoison_memory_region(stack.get(), FiberStackSize);
#endif
  return stack;
}

// From the test to a copy's fiber, and back when the copy waits or ends.
void SwitchToFiber(Fiber& fiber) {
#if WINSIM_ASAN
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, fiber.stack.get(), FiberStackSize);
  swapcontext(&B().testContext, &fiber.context);
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#else
  swapcontext(&B().testContext, &fiber.context);
#endif
}

// From a copy's fiber to the test; `ending`: the fiber is never resumed.
void SwitchToTest(Fiber& fiber, bool ending) {
#if WINSIM_ASAN
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(ending ? nullptr : &fakeStack, g_testStackBottom, g_testStackSize);
  swapcontext(&fiber.context, &B().testContext);
  __sanitizer_finish_switch_fiber(fakeStack, &g_testStackBottom, &g_testStackSize);
#else
  (void)ending;
  swapcontext(&fiber.context, &B().testContext);
#endif
}

Fiber& FiberOf(const ProcessState* process) { return *B().fibers.at(process); }

void ProgramFiber() {
  ProcessState* process = g_starting;
#if WINSIM_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &g_testStackBottom, &g_testStackSize);
#endif
  Fiber& fiber = FiberOf(process);
  try {
    fiber.body();
  } catch (const CopyEnds&) {
    // the session ended while the copy waited: it ends where it waited
  }
  process->threadDone = true;
  SwitchToTest(fiber, true);
}

}  // namespace

void Fail(const std::string& why) {
  ++B().failures;
  Report(why + "\nOn screen:\n" + ScreenDescription());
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
  if (self == nullptr) return;  // the test never waits for a program
  SwitchToTest(FiberOf(self), false);
  if (B().terminating) throw CopyEnds{};  // the session is over: the copy ends where it waits
}

void MakeFiber(ProcessState* process, std::function<void()> body) {
  auto fiber = std::make_unique<Fiber>();
  fiber->stack = TakeStack();
  fiber->body = std::move(body);
  getcontext(&fiber->context);
  fiber->context.uc_stack.ss_sp = fiber->stack.get();
  fiber->context.uc_stack.ss_size = FiberStackSize;
  fiber->context.uc_link = nullptr;
  makecontext(&fiber->context, ProgramFiber, 0);
  B().fibers[process] = std::move(fiber);
  g_starting = process;
}

bool HasFiber(const ProcessState* process) { return B().fibers.count(process) != 0; }

void RunProcess(ProcessState* process) {
  if (t_process != nullptr) {
    Report("a program copy tried to run another one directly");
    return;
  }
  B().running = process;
  t_process = process;
  SwitchToFiber(FiberOf(process));
  t_process = nullptr;
  B().running = nullptr;
}

void EndFibers(const std::vector<std::unique_ptr<ProcessState>>& processes) {
  BatonState& baton = B();
  baton.terminating = true;
  for (auto& process : processes) {
    if (!process->simulated && !process->threadDone && baton.fibers.count(process.get())) {
      RunProcess(process.get());
    }
  }
  for (auto& [process, fiber] : baton.fibers) g_freeStacks.push_back(std::move(fiber->stack));
  baton.fibers.clear();
}

}  // namespace winsim
