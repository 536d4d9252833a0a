// The system's controls (user_controls.cpp): Button, Edit and Static.
#pragma once

#include <string>

#include "process.h"

namespace winsim {

// Registers the system's control classes with a new process.
void RegisterSystemClasses(ProcessState* process);
// The text of a control without its mnemonic marks ("&OK" is "OK").
std::string WithoutMnemonics(const std::string& text);

}  // namespace winsim
