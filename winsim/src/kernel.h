// The kernel area (kernel.cpp): every process of the session, handle numbers, the call log, and
// the small helpers every area shares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "winsim/records.h"

namespace winsim {

// Every process of the session in start order: program copies, probes and simulated applications.
const std::vector<std::unique_ptr<ProcessState>>& Processes();
// Gives a new process the next process id; the kernel keeps it for the session.
ProcessState* AddProcess(std::unique_ptr<ProcessState> process);
void* NewHandle();
WindowsVersion Version();

// Every platform call the programs made, in order.
const std::vector<CallRecord>& CallLog();
void Log(const std::string& function, std::vector<std::string> args = {});
// While one lives, the platform calls that winsim makes itself on this thread are not logged.
struct QuietCalls {
  QuietCalls();
  ~QuietCalls();
  QuietCalls(const QuietCalls&) = delete;
  QuietCalls& operator=(const QuietCalls&) = delete;
};
// While one lives, calls are the program's again (around a call into the program's code).
struct ProgramCall {
  ProgramCall();
  ~ProgramCall();
  ProgramCall(const ProgramCall&) = delete;
  ProgramCall& operator=(const ProgramCall&) = delete;
  int saved;
};

std::string Hex(std::uintptr_t value);
std::string Upper(const std::string& text);
// The non-empty pieces of `text` between any of the separator characters.
std::vector<std::string> SplitAt(const std::string& text, std::string_view separators);

}  // namespace winsim
