// Icons, cursors and accelerator tables loaded from the module's compiled resources.
#include "state.h"

using namespace winsim;

namespace {

// One shared handle per module, kind and name, as the platform hands out.
HICON SharedHandle(const std::string& key, const std::string& name) {
  auto found = P().iconByName.find({0, key});
  if (found != P().iconByName.end()) return found->second;
  auto handle = static_cast<HICON>(NewHandle());
  P().icons[handle] = name;
  P().iconByName[{0, key}] = handle;
  return handle;
}

}  // namespace

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  Log("LoadIconA", {DescribeResourceName(name)});
  if (!FindModuleResource(instance, res::ResType::GroupIcon, name) || !P().resources ||
      !res::load_icon(*P().resources, ResourceName(name))) {
    SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::string described = DescribeResourceName(name);
  return SharedHandle("icon " + Upper(described), described);
}

// The system's cursors (no module) and the module's own cursor resources.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  Log("LoadCursorA", {DescribeResourceName(name)});
  if (instance == nullptr) {
    const char* system = name == IDC_ARROW ? "IDC_ARROW"
                         : name == IDC_IBEAM ? "IDC_IBEAM"
                         : name == IDC_WAIT  ? "IDC_WAIT"
                                             : nullptr;
    if (system == nullptr) {
      SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return SharedHandle(std::string("system cursor ") + system, system);
  }
  if (!FindModuleResource(instance, res::ResType::GroupCursor, name)) {
    SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::string described = DescribeResourceName(name);
  return SharedHandle("cursor " + Upper(described), described);
}

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  Log("LoadAcceleratorsA", {DescribeResourceName(name)});
  auto found = FindModuleResource(instance, res::ResType::Accelerator, name);
  if (!found) {
    SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto entries = res::parse_accelerators(*found);
  if (!entries) return nullptr;
  auto table = std::make_unique<AccelTableObject>();
  table->entries = std::move(entries).value();
  auto handle = static_cast<HACCEL>(NewHandle());
  P().accelerators[handle] = std::move(table);
  return handle;
}

// A plain-character entry matches the typed character exactly, so only the letter in the case
// written in the table acts; the first matching entry wins.
int WINAPI TranslateAcceleratorA(HWND window, HACCEL handle, MSG* message) {
  auto found = P().accelerators.find(handle);
  if (found == P().accelerators.end() || FindWindowObject(window) == nullptr) return 0;
  for (const res::Accelerator& entry : found->second->entries) {
    bool match = entry.is_virtkey()
                     ? (message->message == WM_KEYDOWN && message->wParam == entry.key)
                     : (message->message == WM_CHAR && message->wParam == entry.key);
    if (match) {
      SendMessageA(window, WM_COMMAND, (1u << 16) | entry.command, 0);
      return 1;
    }
  }
  return 0;
}

}  // extern "C"

namespace winsim {

// The name of the icon resource a handle was loaded from, or empty.
std::string IconName(HICON icon) {
  auto found = P().icons.find(icon);
  return found == P().icons.end() ? std::string() : found->second;
}

}  // namespace winsim
