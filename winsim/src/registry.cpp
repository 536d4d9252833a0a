// The registry as Windows 98 keeps it: keys by path, typed values of exact length, no security.
#include <cstring>
#include <map>
#include <memory>

#include "faults.h"
#include "kernel.h"
#include "registry.h"
#include "sim.h"

namespace winsim {

// Keeps a registry tree in memory and serves it both to programs, through the Win32 Reg functions,
// and to the test, through the plain functions at the end. An open handle stands for a path, not
// for a node: each use turns the handle into its path with PathOf and walks the tree again from
// the root. Deleting a key therefore leaves no dangling pointer behind an open handle; the next
// walk simply finds nothing. The Reg functions log and count their calls, while the test's
// functions go straight to the tree and do neither.
struct RegKey {
  std::map<std::string, std::unique_ptr<RegKey>> subkeys;  // by upper-case name
  std::map<std::string, RegistryValue> values;             // by upper-case name
  std::map<std::string, std::string> displayNames;
};

struct RegistryState {
  // Keyed by the root's number. Walk indexes this map directly, so a root comes into being, empty,
  // the first time it is touched, even by a lookup.
  std::map<std::uintptr_t, RegKey> roots;
  std::map<HKEY, std::vector<std::string>> openKeys;  // handle -> root number as text, then names
  int calls = 0;
};

}  // namespace winsim

using namespace winsim;

namespace {

RegistryState& R() { return AreaOf(S().registry); }

// Returned when a handle is still open but its path no longer leads to a key.
constexpr LONG ERROR_KEY_DELETED = 1018;

std::uintptr_t RootNumber(HKEY key) { return reinterpret_cast<std::uintptr_t>(key); }

// Roots are recognised by number alone and never enter openKeys, so they need no opening and
// cannot be closed.
bool IsRoot(HKEY key) {
  std::uintptr_t number = RootNumber(key);
  return number >= 0x80000000u && number <= 0x80000006u;
}

std::vector<std::string> SplitPath(const std::string& path) { return SplitAt(path, "\\"); }

// The path of an open handle or a root: the root's number first, then the key names.
std::optional<std::vector<std::string>> PathOf(HKEY key) {
  // The number is written in decimal, so 0x80000002 becomes "2147483650"; Walk turns it back with
  // stoull.
  if (IsRoot(key)) return std::vector<std::string>{std::to_string(RootNumber(key))};
  auto found = R().openKeys.find(key);
  if (found == R().openKeys.end()) return std::nullopt;
  return found->second;
}

// Follows the path from its root and returns the node, or null at the first missing name unless
// `create` is set. The pointer stays good until that key or one above it is deleted. `created` is
// only ever set to true, so the caller must start it at false.
RegKey* Walk(const std::vector<std::string>& path, bool create, bool* created = nullptr) {
  RegKey* key = &R().roots[std::stoull(path[0])];
  for (std::size_t i = 1; i < path.size(); ++i) {
    std::string name = Upper(path[i]);
    auto found = key->subkeys.find(name);
    if (found == key->subkeys.end()) {
      if (!create) return nullptr;
      // The spelling is recorded only on creation; reaching the key later in another case does not
      // change it.
      key->displayNames[name] = path[i];
      found = key->subkeys.emplace(name, std::make_unique<RegKey>()).first;
      if (created != nullptr) *created = true;
    }
    key = found->second.get();
  }
  return key;
}

// Works on its own copy of `base`, so the caller can still compare lengths afterwards. A null
// subKey yields the base path itself, which is how a key is opened a second time.
std::vector<std::string> Join(std::vector<std::string> base, const char* subKey) {
  if (subKey != nullptr) {
    for (std::string& part : SplitPath(subKey)) base.push_back(part);
  }
  return base;
}

HKEY NewKeyHandle(std::vector<std::string> path) {
  auto handle = static_cast<HKEY>(NewHandle());
  R().openKeys[handle] = std::move(path);
  return handle;
}

// The registry reports its failures as its result; the fault's error is that result.
LONG RegistryFault(const char* function, const std::string& argument, LONG usual) {
  // Without a fault the result is ERROR_SUCCESS, which is zero, so the callers' `if (LONG fault =
  // ...)` falls through to the normal work.
  DWORD error = 0;
  return TakeFault(function, argument, static_cast<DWORD>(usual), &error) ? static_cast<LONG>(error)
                                                                          : ERROR_SUCCESS;
}

std::string Text(LPCSTR text) { return text != nullptr ? text : ""; }

}  // namespace

extern "C" {

LONG WINAPI RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  Log("RegOpenKeyExA", {Hex(RootNumber(parent)), Text(subKey), Hex(options), Hex(access)});
  ++R().calls;
  auto base = PathOf(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  // The handle is checked first, so an invalid one is reported as such and no fault is looked up
  // for it.
  if (LONG fault = RegistryFault("RegOpenKeyExA", Text(subKey), ERROR_ACCESS_DENIED)) return fault;
  auto path = Join(*base, subKey);
  if (Walk(path, false) == nullptr) return ERROR_FILE_NOT_FOUND;
  *result = NewKeyHandle(path);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR className,
                            DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security,
                            PHKEY result, LPDWORD disposition) {
  (void)security;
  Log("RegCreateKeyExA", {Hex(RootNumber(parent)), Text(subKey), Hex(reserved), Text(className),
                          Hex(options), Hex(access)});
  ++R().calls;
  auto base = PathOf(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  if (LONG fault = RegistryFault("RegCreateKeyExA", Text(subKey), ERROR_ACCESS_DENIED)) return fault;
  auto path = Join(*base, subKey);
  // Becomes true when any part of the path was missing. Creating "A\B" where only A exists reports
  // a new key; where both exist it reports an existing one.
  bool created = false;
  Walk(path, true, &created);
  *result = NewKeyHandle(path);
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY handle, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                             LPDWORD dataSize) {
  (void)reserved;
  Log("RegQueryValueExA", {Hex(RootNumber(handle)), Text(name),
                           dataSize != nullptr ? std::to_string(*dataSize) : "null"});
  ++R().calls;
  auto path = PathOf(handle);
  if (!path) return ERROR_INVALID_HANDLE;
  RegKey* key = Walk(*path, false);
  if (key == nullptr) return ERROR_KEY_DELETED;
  if (LONG fault = RegistryFault("RegQueryValueExA", Text(name), ERROR_ACCESS_DENIED)) return fault;
  // A null name becomes the empty string, under which the key's unnamed value is stored.
  auto found = key->values.find(Upper(Text(name)));
  if (found == key->values.end()) return ERROR_FILE_NOT_FOUND;
  const RegistryValue& value = found->second;
  auto length = static_cast<DWORD>(value.data.size());
  // Written before the buffer is examined, so the caller learns the type even when the call then
  // ends in ERROR_MORE_DATA.
  if (type != nullptr) *type = value.type;
  if (data != nullptr) {
    // Null data is a question about the size alone and succeeds; a buffer without a size cannot be
    // checked. For a 10-byte value, a 4-byte buffer gets ERROR_MORE_DATA and a size of 10, with
    // which the caller can try again.
    if (dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    // A value longer than the buffer fails whole; the buffer is not written.
    if (*dataSize < length) {
      *dataSize = length;
      return ERROR_MORE_DATA;
    }
    if (length != 0) std::memcpy(data, value.data.data(), length);
  }
  if (dataSize != nullptr) *dataSize = length;
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY handle, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                           DWORD dataSize) {
  (void)reserved;
  Log("RegSetValueExA", {Hex(RootNumber(handle)), Text(name), std::to_string(type),
                         std::to_string(dataSize)});
  ++R().calls;
  auto path = PathOf(handle);
  if (!path) return ERROR_INVALID_HANDLE;
  RegKey* key = Walk(*path, false);
  if (key == nullptr) return ERROR_KEY_DELETED;
  if (LONG fault = RegistryFault("RegSetValueExA", Text(name), ERROR_CANTWRITE)) return fault;
  RegistryValue value;
  value.type = type;
  // The bytes are kept exactly as given, with no NUL added or removed. Null data stores an empty
  // value whatever dataSize says.
  if (data != nullptr) value.data.assign(data, data + dataSize);
  // Replaces type and data together, so nothing of an earlier value under the same name remains.
  key->values[Upper(Text(name))] = std::move(value);
  key->displayNames[Upper(Text(name))] = Text(name);
  return ERROR_SUCCESS;
}

// Windows 95/98 delete a key together with its subkeys.
LONG WINAPI RegDeleteKeyA(HKEY parent, LPCSTR subKey) {
  Log("RegDeleteKeyA", {Hex(RootNumber(parent)), Text(subKey)});
  ++R().calls;
  auto base = PathOf(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  if (LONG fault = RegistryFault("RegDeleteKeyA", Text(subKey), ERROR_ACCESS_DENIED)) return fault;
  auto path = Join(*base, subKey);
  // No longer than the base means that no subkey was named; a handle's own key cannot be deleted
  // through it.
  if (path.size() <= base->size()) return ERROR_INVALID_PARAMETER;
  // The entry is erased from its parent, so the walk stops one name short: for "A\B" it ends at A.
  // Erasing B destroys everything beneath it, while handles to those keys stay in openKeys until
  // they are closed.
  RegKey* owner = Walk(std::vector<std::string>(path.begin(), path.end() - 1), false);
  if (owner == nullptr) return ERROR_FILE_NOT_FOUND;
  std::size_t erased = owner->subkeys.erase(Upper(path.back()));
  return erased != 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG WINAPI RegDeleteValueA(HKEY handle, LPCSTR name) {
  Log("RegDeleteValueA", {Hex(RootNumber(handle)), Text(name)});
  ++R().calls;
  auto path = PathOf(handle);
  if (!path) return ERROR_INVALID_HANDLE;
  RegKey* key = Walk(*path, false);
  if (key == nullptr) return ERROR_KEY_DELETED;
  if (LONG fault = RegistryFault("RegDeleteValueA", Text(name), ERROR_ACCESS_DENIED)) return fault;
  return key->values.erase(Upper(Text(name))) != 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG WINAPI RegCloseKey(HKEY handle) {
  Log("RegCloseKey", {Hex(RootNumber(handle))});
  ++R().calls;
  if (IsRoot(handle)) return ERROR_SUCCESS;
  // The tree is not consulted, so a handle to a deleted key still closes normally. A second close
  // finds no entry and gets ERROR_INVALID_HANDLE.
  return R().openKeys.erase(handle) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"

namespace winsim {

// Reads the data as a C string: the bytes 41 42 00 43 give "AB", and data without a NUL is taken
// whole.
std::string RegistryValue::text() const {
  std::string result;
  for (std::uint8_t byte : data) {
    if (byte == 0) break;
    result += static_cast<char>(byte);
  }
  return result;
}

void StoreRegistryValue(HKEY root, const std::string& key, const std::string& name,
                        RegistryValue value) {
  RegKey* target = Walk(Join({std::to_string(RootNumber(root))}, key.c_str()), true);
  target->values[Upper(name)] = std::move(value);
  target->displayNames[Upper(name)] = name;
}

// Returns a copy, so later writes do not alter it. A missing key and a missing value look the same
// here; RegistryKeyExists tells them apart.
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string& key,
                                               const std::string& name) {
  RegKey* target = Walk(Join({std::to_string(RootNumber(root))}, key.c_str()), false);
  if (target == nullptr) return std::nullopt;
  auto found = target->values.find(Upper(name));
  if (found == target->values.end()) return std::nullopt;
  return found->second;
}

bool RegistryKeyExists(HKEY root, const std::string& key) {
  return Walk(Join({std::to_string(RootNumber(root))}, key.c_str()), false) != nullptr;
}

std::vector<std::string> RegistryValueNames(HKEY root, const std::string& key) {
  std::vector<std::string> names;
  RegKey* target = Walk(Join({std::to_string(RootNumber(root))}, key.c_str()), false);
  if (target == nullptr) return names;
  // The order is that of the upper-case names, not the order of writing. Going through `values`
  // also leaves out deleted values, whose spelling stays in displayNames.
  for (auto& [upper, value] : target->values) names.push_back(target->displayNames[upper]);
  return names;
}

void CreateRegistryKey(HKEY root, const std::string& key) {
  Walk(Join({std::to_string(RootNumber(root))}, key.c_str()), true);
}

int OpenRegistryKeys() { return static_cast<int>(R().openKeys.size()); }
int RegistryCalls() { return R().calls; }

}  // namespace winsim
