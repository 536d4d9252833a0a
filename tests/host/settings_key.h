// The registry key, under HKEY_LOCAL_MACHINE, where the program keeps its saved settings: written
// out here, not taken from the program, so that a test notices when the program's key moves.
#pragma once

#include <string>

namespace haltix_test {

inline const std::string SettingsKey = "SOFTWARE\\Velmora\\Haltix95";

}  // namespace haltix_test
