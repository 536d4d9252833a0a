// Resources (user_resources.cpp): the program's compiled resources, the templates and bitmaps that
// probes carry, and the icons, cursors and accelerator tables loaded from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "winsim/resources/resources.h"

namespace winsim {

// Reads the program's compiled resources for the session; false (reported) when they cannot be.
void LoadProgramResources(const std::string& path);
// A resource that probes' module carries (probes have no module of their own).
void AddProbeResource(res::ResType type, WORD id, std::vector<std::uint8_t> bytes);
// Resource data of a module: a program copy's compiled resources, or a probe's test-given ones.
std::optional<std::vector<std::uint8_t>> FindModuleResource(HINSTANCE instance, res::ResType type,
                                                            LPCSTR name);
res::ResName ResourceName(LPCSTR name);
std::string DescribeResourceName(LPCSTR name);
// The name of the icon or cursor resource a handle was loaded from, or empty.
std::string IconName(HICON icon);

}  // namespace winsim
