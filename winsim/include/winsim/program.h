// Where winsim finds the program it runs: the host build's program module and compiled resources.
#pragma once

#include <string>

namespace winsim {

// Set once by the test executable before the first Desktop::start.
void SetProgram(const std::string& modulePath, const std::string& resourcePath);

// Loading the module afresh for every copy is exact but costs a file copy and a load each time. A
// caller that starts many thousands of sessions (a fuzz target) keeps the modules loaded instead:
// each copy then gets a loaded module that no running copy uses, with its globals put back as
// they were right after loading, which is what a new process has. Kept modules are never unloaded.
void KeepProgramModules(bool keep);

}  // namespace winsim
