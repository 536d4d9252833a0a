// The registry (registry.cpp) as the test sets it up and reads it back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winsim/records.h"

namespace winsim {

// Stores a value, creating the key and its parents.
void StoreRegistryValue(HKEY root, const std::string& key, const std::string& name,
                        RegistryValue value);
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string& key,
                                               const std::string& name);
bool RegistryKeyExists(HKEY root, const std::string& key);
// The names of the key's values, as they were written.
std::vector<std::string> RegistryValueNames(HKEY root, const std::string& key);
void CreateRegistryKey(HKEY root, const std::string& key);
// Keys opened by programs and not yet closed, and every registry call programs made.
int OpenRegistryKeys();
int RegistryCalls();

}  // namespace winsim
