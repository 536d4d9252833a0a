// The shell's objects (shell_link.cpp): special folders, the link files programs saved, and the
// programs ShellExecuteA was asked to start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winsim/records.h"

namespace winsim {

// The link saved at `path` (in any letter case), if one was; the paths of every link, as saved.
std::optional<ShellLink> SavedLink(const std::string& path);
std::vector<std::string> SavedLinkPaths();
// Moves a special folder (CSIDL_...) to `path`; "" : there is none.
void SetSpecialFolder(int folder, const std::string& path);
const std::vector<ShellExecuteRecord>& ShellExecutes();
// Link objects not yet released to nothing, and blocks of the shell's allocator not yet freed.
int LiveShellObjects();
int LiveShellAllocations();

}  // namespace winsim
