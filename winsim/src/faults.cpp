// Faults on demand: one table of the calls that fail (the function, from which call on, how many
// times, the error), and the last error of each thread.
#include "faults.h"

#include <deque>

#include "baton.h"
#include "kernel.h"
#include "sim.h"

namespace winsim {

struct ActiveFault {
  Fault fault;
  int skipped = 0;  // matching calls passed so far
  int failed = 0;   // matching calls failed so far
};

struct FaultsState {
  std::deque<ActiveFault> faults;  // references stay valid: entries are only appended
};

namespace {

FaultsState& F() { return AreaOf(S().faults); }

}  // namespace

Fault* AddFault(Fault fault) {
  F().faults.push_back(ActiveFault{std::move(fault), 0, 0});
  return &F().faults.back().fault;
}

void ClearFaults() { F().faults.clear(); }

bool TakeFault(const char* function, const std::string& argument, DWORD usual, DWORD* error) {
  for (ActiveFault& active : F().faults) {
    const Fault& fault = active.fault;
    if (fault.function != function) continue;
    if (!fault.argument.empty() && Upper(fault.argument) != Upper(argument)) continue;
    if (fault.times != Fault::Always && active.failed >= fault.times) continue;
    if (active.skipped + 1 < fault.fromCall) {
      ++active.skipped;
      continue;
    }
    ++active.failed;
    *error = fault.error != 0 ? fault.error : usual;
    SetError(*error);
    return true;
  }
  return false;
}

void SetError(DWORD error) {
  if (ProcessState* process = CurrentProcess()) process->lastError = error;
}

}  // namespace winsim

extern "C" {

DWORD WINAPI GetLastError() {
  winsim::ProcessState* process = winsim::CurrentProcess();
  return process != nullptr ? process->lastError : 0;
}

void WINAPI SetLastError(DWORD error) { winsim::SetError(error); }

}  // extern "C"
