// The program copies (programs.cpp): each a fresh copy of the program module, or a probe, on a
// fiber of its own (the baton, baton.h); the clock moved on with them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "process.h"

namespace winsim {

// The test moves time forward by `byMs`, firing every timer and event that falls due, in order.
void AdvanceClock(std::uint64_t byMs);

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
