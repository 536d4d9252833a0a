// The test-facing layer's own: what the user sees, for failure messages and Desktop::screen().
#pragma once

#include <string>
#include <vector>

#include "winsim/desktop.h"

namespace winsim {

// The visible windows of the programs front to back with their controls, and the open menu.
std::string DescribeScreen();
// The items of a menu the programs hold, with their state now.
std::vector<MenuItemInfo> ItemsOf(HMENU menu);

}  // namespace winsim
