// The notification area (shell.cpp): the icons the programs put there.
#pragma once

#include <vector>

#include "winsim/records.h"

namespace winsim {

const std::vector<TrayIcon>& TrayIcons();
// The shell has gone: its notification area goes with it.
void ClearTray();

}  // namespace winsim
