// The module's resources: the program's compiled resources or a probe's, and the icons, cursors
// and accelerator tables loaded from them.
#include "user_resources.h"

#include <map>
#include <memory>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "report.h"
#include "sim.h"
#include "user_windows.h"

namespace winsim {

struct AccelTableObject {
  std::vector<res::Accelerator> entries;
};

struct ResourcesState {
  std::optional<res::ResFile> resources;  // the program's compiled resources
  std::map<std::pair<WORD, WORD>, std::vector<std::uint8_t>> probeResources;  // (type, id)
  std::map<HACCEL, std::unique_ptr<AccelTableObject>> accelerators;
  std::map<HICON, std::string> icons;  // handle -> resource name
  std::map<std::pair<int, std::string>, HICON> iconByName;
};

namespace {

ResourcesState& R() { return AreaOf(S().resources); }

}  // namespace

// The file is read once per path: a fuzz target starts thousands of sessions on the same one.
void LoadProgramResources(const std::string& path) {
  static std::map<std::string, res::ResFile> parsed;
  auto known = parsed.find(path);
  if (known == parsed.end()) {
    auto file = res::load_res_file(path);
    if (!file) {
      Report("cannot read the program's resources: " + file.error());
      return;
    }
    known = parsed.emplace(path, std::move(file).value()).first;
  }
  R().resources = known->second;
}

void AddProbeResource(res::ResType type, WORD id, std::vector<std::uint8_t> bytes) {
  R().probeResources[{static_cast<WORD>(type), id}] = std::move(bytes);
}

res::ResName ResourceName(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    return res::ResName(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name)));
  }
  return res::ResName::from_loader_text(name);
}

std::string DescribeResourceName(LPCSTR name) {
  if (name == nullptr) return "(null)";
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return name;
}

// Every copy of a program has the same instance handle (0x00400000, as on Windows 95/98): a module
// handle names the module of the calling process.
std::optional<std::vector<std::uint8_t>> FindModuleResource(HINSTANCE instance, res::ResType type,
                                                            LPCSTR name) {
  ProcessState* process = CurrentProcess();
  if (process == nullptr || instance != process->instance || name == nullptr) return std::nullopt;
  res::ResName wanted = ResourceName(name);
  if (process->module != nullptr) {
    if (!R().resources) return std::nullopt;
    const res::Resource* found = R().resources->find(res::ResName(type), wanted);
    if (found == nullptr) return std::nullopt;
    return found->data;
  }
  if (process->probe && !wanted.is_name) {
    auto found = R().probeResources.find({static_cast<WORD>(type), wanted.id});
    if (found != R().probeResources.end()) return found->second;
  }
  return std::nullopt;
}

}  // namespace winsim

using namespace winsim;

namespace {

// One shared handle per module, kind and name, as the platform hands out.
HICON SharedHandle(const std::string& key, const std::string& name) {
  auto found = R().iconByName.find({0, key});
  if (found != R().iconByName.end()) return found->second;
  auto handle = static_cast<HICON>(NewHandle());
  R().icons[handle] = name;
  R().iconByName[{0, key}] = handle;
  return handle;
}

}  // namespace

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  Log("LoadIconA", {DescribeResourceName(name)});
  if (!FindModuleResource(instance, res::ResType::GroupIcon, name) || !R().resources ||
      !res::load_icon(*R().resources, ResourceName(name))) {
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
  R().accelerators[handle] = std::move(table);
  return handle;
}

// A plain-character entry matches the typed character exactly, so only the letter in the case
// written in the table acts; the first matching entry wins.
int WINAPI TranslateAcceleratorA(HWND window, HACCEL handle, MSG* message) {
  auto found = R().accelerators.find(handle);
  if (found == R().accelerators.end() || FindWindowObject(window) == nullptr) return 0;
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

std::string IconName(HICON icon) {
  auto found = R().icons.find(icon);
  return found == R().icons.end() ? std::string() : found->second;
}

}  // namespace winsim
