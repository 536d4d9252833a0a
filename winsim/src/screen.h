// What the user sees: the visible windows front to back with their controls, the open menu.
#pragma once

#include <string>

namespace winsim {

std::string DescribeScreen();

}  // namespace winsim
