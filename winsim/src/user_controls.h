// The system's controls (user_controls.cpp): Button, Edit and Static.
#pragma once

#include <string>
#include <vector>

#include "process.h"

namespace winsim {

// Registers the system's control classes with a new process.
void RegisterSystemClasses(ProcessState* process);
// The text of a control without its mnemonic marks ("&OK" is "OK").
std::string WithoutMnemonics(const std::string& text);
// The members of a control's group: from the last sibling with WS_GROUP at or before it to the
// sibling before the next one with WS_GROUP.
std::vector<HWND> GroupOf(HWND control);

}  // namespace winsim
