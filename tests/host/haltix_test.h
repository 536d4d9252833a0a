// Shared helpers of the host tests: the settings key, stored values, and the record of a copy.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings_record.h"
#include "winsim/desktop.h"

namespace haltix_test {

inline const std::string SettingsKey = "SOFTWARE\\Velmora\\Haltix95";

// The settings record of one running copy.
inline Settings& RecordOf(const winsim::App& app) {
  return *static_cast<Settings*>(app.global("SettingsRecord"));
}

inline void Store(winsim::Desktop& pc, const std::string& name, const std::string& text) {
  pc.registry().setString(HKEY_LOCAL_MACHINE, SettingsKey, name, text);
}

// The box every error report shows: no owner, no caption, exclamation, to the foreground.
constexpr UINT ErrorStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

}  // namespace haltix_test
