// Where winsim finds the program it runs: the host build's program module and compiled resources.
#pragma once

#include <string>

namespace winsim {

// Set once by the test executable before the first Desktop::start.
void SetProgram(const std::string& modulePath, const std::string& resourcePath);

}  // namespace winsim
