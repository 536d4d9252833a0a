// The Registry dialog and the autorun entry and Start-menu policies behind it.
#include "registry_dialog.h"

#include "core/dialog_controls.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "resource.h"
#include "settings/outcome_box.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* AutorunValue = "Haltix 95/98";
constexpr const char* PoliciesKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

constexpr unsigned PathSize = 260;
// The policies are stored as type 5 holding the integer's little-endian bytes: the form that
// Explorer reads and that earlier versions of the program left in users' registries.
constexpr DWORD PolicyType = 5;
constexpr DWORD PolicyReadCapacity = 10;

int IsPolicySet(const char* name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, PoliciesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return 0;
  }
  // A value shorter than four bytes is judged by the bytes it has: the rest stays zero.
  BYTE data[PolicyReadCapacity] = {};
  DWORD size = sizeof data;
  bool read = RegQueryValueExA(key, name, nullptr, nullptr, data, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  bool nonzero = data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0;
  return read && nonzero ? 1 : 0;
}

int SetPolicy(const char* name, int on) {
  HKEY key;
  // Only opened: a system without the policies key gets none from us.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, PoliciesKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return 0;
  }
  const BYTE data[4] = {static_cast<BYTE>(on ? 1 : 0), 0, 0, 0};
  int result = RegSetValueExA(key, name, 0, PolicyType, data, sizeof data) == ERROR_SUCCESS ? 1 : 0;
  RegCloseKey(key);
  return result;
}

bool HasBlank(const char* text) { return ContainsText(text, " "); }

// The command that starts this executable, as the system splits it at its first blank: the short
// 8.3 path when there is one without blanks, else the long path in quotes. False when neither
// fits the 260-byte field (the path would be cut, and a cut path starts something else).
bool MakeAutorunCommand(char* command) {
  char path[PathSize];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return false;
  char shortPath[PathSize];
  DWORD shortLength = GetShortPathNameA(path, shortPath, sizeof shortPath);
  if (shortLength != 0 && shortLength < sizeof shortPath && !HasBlank(shortPath)) {
    CopyText(command, PathSize, shortPath);
    return true;
  }
  if (!HasBlank(path)) {
    CopyText(command, PathSize, path);
    return true;
  }
  if (length + 2 >= PathSize) return false;
  CopyText(command, PathSize, "\"");
  AppendText(command, PathSize, path);
  AppendText(command, PathSize, "\"");
  return true;
}

int CreateAutorunEntry() {
  char command[PathSize];
  ZeroBytes(command, sizeof command);  // the bytes after the NUL are stored too: no stray data
  if (!MakeAutorunCommand(command)) return 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  int result = RegSetValueExA(key, AutorunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                              sizeof command) == ERROR_SUCCESS
                   ? 1
                   : 0;
  RegCloseKey(key);
  return result;
}

// True when the entry exists but is not what the program writes now (a copy moved since, an
// unquoted long path from an earlier version, another tool's value): ticked, it is written anew.
bool IsAutorunStale() {
  char wanted[PathSize];
  if (!MakeAutorunCommand(wanted)) return false;  // nothing better to write
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  char stored[PathSize + 1];
  DWORD size = PathSize;
  DWORD type = REG_NONE;
  LONG result = RegQueryValueExA(key, AutorunValue, nullptr, &type,
                                 reinterpret_cast<BYTE*>(stored), &size);
  RegCloseKey(key);
  if (result == ERROR_FILE_NOT_FOUND) return false;  // no entry
  if (result != ERROR_SUCCESS || type != REG_SZ) return true;
  stored[size < PathSize ? size : PathSize] = '\0';
  return !SameText(stored, wanted);
}

int DeleteAutorunEntry() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  int result = RegDeleteValueA(key, AutorunValue) == ERROR_SUCCESS ? 1 : 0;
  RegCloseKey(key);
  return result;
}

}  // namespace

int IsAutorunEnabled() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
  // Asked for no data, the query tells only whether the value exists, whatever its length.
  int result = RegQueryValueExA(key, AutorunValue, nullptr, nullptr, nullptr, nullptr) ==
                       ERROR_SUCCESS
                   ? 1
                   : 0;
  RegCloseKey(key);
  return result;
}

int IsNoLogOffSet() { return IsPolicySet("NoLogOff"); }
int IsNoCloseSet() { return IsPolicySet("NoClose"); }

int SetAutorun(int enable) {
  int wanted = enable ? 1 : 0;
  if (IsAutorunEnabled() == wanted && !(wanted && IsAutorunStale())) return 1;
  return wanted ? CreateAutorunEntry() : DeleteAutorunEntry();
}

int SetNoLogOff(int on) { return SetPolicy("NoLogOff", on); }
int SetNoClose(int on) { return SetPolicy("NoClose", on); }

void InitRegistryDialog(HWND dialog, RegistryDialogState& found) {
  found.AutorunInitial = IsAutorunEnabled();
  found.NoLogOffInitial = IsNoLogOffSet();
  found.NoCloseInitial = IsNoCloseSet();
  Tick(dialog, IDC_REGISTRY_AUTORUN, found.AutorunInitial != 0);
  Tick(dialog, IDC_REGISTRY_NOLOGOFF, found.NoLogOffInitial != 0);
  Tick(dialog, IDC_REGISTRY_NOCLOSE, found.NoCloseInitial != 0);
  Tick(dialog, IDC_REGISTRY_NOCHANGE, true);
}

int ApplyRegistryDialog(HWND dialog, const RegistryDialogState& found) {
  int autorun = IsTicked(dialog, IDC_REGISTRY_AUTORUN) ? 1 : 0;
  int noLogOff = IsTicked(dialog, IDC_REGISTRY_NOLOGOFF) ? 1 : 0;
  int noClose = IsTicked(dialog, IDC_REGISTRY_NOCLOSE) ? 1 : 0;
  bool save = IsTicked(dialog, IDC_REGISTRY_SAVE);
  bool remove = IsTicked(dialog, IDC_REGISTRY_DELETE);
  bool noChange = IsTicked(dialog, IDC_REGISTRY_NOCHANGE);
  // A ticked entry that is not what the program writes now is a change to make, unasked.
  bool autorunChanged = autorun != found.AutorunInitial || (autorun && IsAutorunStale());
  bool policiesChanged = noLogOff != found.NoLogOffInitial || noClose != found.NoCloseInitial;
  if (!autorunChanged && !policiesChanged && noChange) return 1;

  // Every change is attempted; any failure fails the whole OK.
  int policies = 1;
  if (autorunChanged && !SetAutorun(autorun)) policies = 0;
  if (noLogOff != found.NoLogOffInitial && !SetNoLogOff(noLogOff)) policies = 0;
  if (noClose != found.NoCloseInitial && !SetNoClose(noClose)) policies = 0;

  int settings = 1;
  if (remove) {
    settings = DeleteSettings();
  } else if (save) {
    settings = SaveSettings();
  }

  if (policies && settings) {
    ShowChangeDone("Registry settings changed");
    return 1;
  }
  ShowChangeFailed("Could not change registry settings");
  return 0;
}

void OpenRegistryDialog(HWND owner) {
  RegistryDialogState found{};
  RunModalDialog(DLG_REGISTRY, owner, RegistryDialog, &found);
}

INT_PTR CALLBACK RegistryDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) KeepDialogState(dialog, lParam);
  RegistryDialogState* found = DialogStateOf<RegistryDialogState>(dialog);
  if (found == nullptr) return FALSE;  // a message before WM_INITDIALOG
  switch (message) {
    case WM_INITDIALOG:
      InitRegistryDialog(dialog, *found);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && ApplyRegistryDialog(dialog, *found)) EndDialog(dialog, 0);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    default:
      break;
  }
  return FALSE;
}
