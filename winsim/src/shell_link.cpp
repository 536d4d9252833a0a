// winsim's shell objects: the special folders with their item-identifier lists and the shell's
// allocator, the shell link object (IShellLinkA with IPersistFile) that saves link files into the
// simulated file system, and ShellExecuteA, recorded.
//
// Every step can fail on demand (Faults, by the names the log uses: "SHGetSpecialFolderLocation",
// "SHGetPathFromIDList", "CoCreateInstance", "IShellLinkA::QueryInterface", "IPersistFile::Save" ...).
// Link objects and allocator blocks are counted while they live, so that a test sees a leak.
#include <cstdio>
#include <cstring>
#include <set>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "shell_link.h"
#include "sim.h"

namespace winsim {

// A shell object a program holds: what it still holds when the session ends goes with it.
struct SessionObject {
  virtual ~SessionObject() = default;
};

struct ShellState {
  // Special folders by CSIDL; "" : the system has none. Where Windows 98 keeps them for a machine
  // without user profiles.
  std::map<int, std::string> folders = {{CSIDL_DESKTOP, "C:\\WINDOWS\\Desktop"},
                                        {CSIDL_DESKTOPDIRECTORY, "C:\\WINDOWS\\Desktop"},
                                        {CSIDL_STARTMENU, "C:\\WINDOWS\\Start Menu"},
                                        {CSIDL_PROGRAMS, "C:\\WINDOWS\\Start Menu\\Programs"},
                                        {CSIDL_STARTUP, "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"}};
  std::map<std::string, std::pair<std::string, ShellLink>> links;  // upper-case path -> as saved
  std::vector<ShellExecuteRecord> executes;
  std::set<SessionObject*> objects;  // link objects not yet released to nothing
  std::map<void*, SIZE_T> blocks;    // the shell allocator's blocks not yet freed

  ShellState() = default;
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;
  ~ShellState() {
    for (SessionObject* object : objects) delete object;
    for (auto& [block, size] : blocks) ::operator delete(block);
  }
};

namespace {

ShellState& Sh() {
  EnsureMachine();
  return AreaOf(S().shell);
}

std::optional<std::string> SpecialFolder(int folder) {
  auto found = Sh().folders.find(folder);
  if (found == Sh().folders.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

bool FolderExists(const std::string& path) { return PathExists(path); }

void SaveLinkFile(const std::string& path, ShellLink link) {
  auto& entry = Sh().links[Upper(path)];
  link.saves = entry.second.saves + 1;
  entry = {path, link};
  AddDocumentFile(path, "");
}

std::string Describe(const GUID& guid) {
  char text[64];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

constexpr GUID ShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID UnknownInterface = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID ShellLinkInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID PersistInterface = {0x0000010C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID PersistFileInterface = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr std::size_t MaxPath = 260;

std::string Narrow(LPCOLESTR wide) {
  std::string text;
  for (; wide != nullptr && *wide != 0; ++wide) {
    text += *wide < 0x100 ? static_cast<char>(*wide) : '?';
  }
  return text;
}

// Copies `text` into a caller's buffer of `size` characters, cut to fit with its NUL.
void CopyOut(const std::string& text, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

HRESULT Failed(const char* function, const std::string& argument, HRESULT usual) {
  DWORD error = 0;
  if (!TakeFault(function, argument, static_cast<DWORD>(usual), &error)) return S_OK;
  return static_cast<HRESULT>(error);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

class ShellLinkObject;

// The link's IPersistFile: a second face of the same object, sharing its count.
class PersistFace final : public IPersistFile {
 public:
  explicit PersistFace(ShellLinkObject& link) : link_(link) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetClassID(CLSID* classId) override {
    if (classId == nullptr) return E_POINTER;
    *classId = ShellLinkClass;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Save(LPCOLESTR file, BOOL remember) override;
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

 private:
  ShellLinkObject& link_;
};

class ShellLinkObject final : public IShellLinkA, public SessionObject {
 public:
  ShellLinkObject() : persist_(*this) { Sh().objects.insert(this); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    Log("IShellLinkA::QueryInterface", {Describe(iid)});
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (HRESULT failure = Failed("IShellLinkA::QueryInterface", Describe(iid), E_NOINTERFACE)) {
      return failure;
    }
    return Provide(iid, object);
  }
  // The interface asked for, with a reference for it; what creation hands out too.
  HRESULT Provide(REFIID iid, void** object) {
    *object = nullptr;
    if (iid == UnknownInterface || iid == ShellLinkInterface) {
      *object = static_cast<IShellLinkA*>(this);
    } else if (iid == PersistFileInterface || iid == PersistInterface) {
      *object = static_cast<IPersistFile*>(&persist_);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    Log("IShellLinkA::Release");
    ULONG left = --references_;
    if (left == 0) {
      Sh().objects.erase(this);
      delete this;
    }
    return left;
  }

  HRESULT GetPath(LPSTR file, int size, void*, DWORD) override {
    CopyOut(link_.target, file, size);
    return S_OK;
  }
  HRESULT GetIDList(LPITEMIDLIST*) override { return E_NOTIMPL; }
  HRESULT SetIDList(LPCITEMIDLIST) override { return E_NOTIMPL; }
  HRESULT GetDescription(LPSTR name, int size) override {
    CopyOut(link_.description, name, size);
    return S_OK;
  }
  HRESULT SetDescription(LPCSTR name) override { return SetText("SetDescription", name, link_.description); }
  HRESULT GetWorkingDirectory(LPSTR folder, int size) override {
    CopyOut(link_.workingDirectory, folder, size);
    return S_OK;
  }
  HRESULT SetWorkingDirectory(LPCSTR folder) override {
    return SetText("SetWorkingDirectory", folder, link_.workingDirectory);
  }
  HRESULT GetArguments(LPSTR arguments, int size) override {
    CopyOut(link_.arguments, arguments, size);
    return S_OK;
  }
  HRESULT SetArguments(LPCSTR arguments) override {
    return SetText("SetArguments", arguments, link_.arguments);
  }
  HRESULT GetHotkey(WORD* hotkey) override {
    if (hotkey == nullptr) return E_POINTER;
    *hotkey = link_.hotkey;
    return S_OK;
  }
  HRESULT SetHotkey(WORD hotkey) override {
    Log("IShellLinkA::SetHotkey", {Hex(hotkey)});
    if (HRESULT failure = Failed("IShellLinkA::SetHotkey", "", E_FAIL)) return failure;
    link_.hotkey = hotkey;
    return S_OK;
  }
  HRESULT GetShowCmd(int* show) override {
    if (show == nullptr) return E_POINTER;
    *show = link_.showCommand;
    return S_OK;
  }
  HRESULT SetShowCmd(int show) override {
    Log("IShellLinkA::SetShowCmd", {std::to_string(show)});
    link_.showCommand = show;
    return S_OK;
  }
  HRESULT GetIconLocation(LPSTR path, int size, int* index) override {
    CopyOut(link_.iconPath, path, size);
    if (index != nullptr) *index = link_.iconIndex;
    return S_OK;
  }
  HRESULT SetIconLocation(LPCSTR path, int index) override {
    Log("IShellLinkA::SetIconLocation", {path != nullptr ? path : "(null)", std::to_string(index)});
    if (HRESULT failure = Failed("IShellLinkA::SetIconLocation", "", E_FAIL)) return failure;
    link_.iconPath = path != nullptr ? path : "";
    link_.iconIndex = index;
    return S_OK;
  }
  HRESULT SetRelativePath(LPCSTR path, DWORD) override {
    return SetText("SetRelativePath", path, link_.relativePath);
  }
  HRESULT Resolve(HWND, DWORD) override { return S_OK; }
  HRESULT SetPath(LPCSTR file) override { return SetText("SetPath", file, link_.target); }

  HRESULT SaveTo(LPCOLESTR file) {
    std::string path = Narrow(file);
    Log("IPersistFile::Save", {path});
    if (HRESULT failure = Failed("IPersistFile::Save", path, E_FAIL)) return failure;
    // The file goes into an existing folder only; the name must fit a path.
    std::string folder = FolderOf(path);
    if (path.empty() || path.size() >= MaxPath || folder.empty() || !FolderExists(folder)) {
      return STG_E_PATHNOTFOUND;
    }
    SaveLinkFile(path, link_);
    return S_OK;
  }

 private:
  HRESULT SetText(const char* method, LPCSTR text, std::string& field) {
    std::string function = std::string("IShellLinkA::") + method;
    Log(function, {text != nullptr ? text : "(null)"});
    if (HRESULT failure = Failed(function.c_str(), "", E_FAIL)) return failure;
    if (text == nullptr) return E_INVALIDARG;
    field = text;
    return S_OK;
  }

  ULONG references_ = 1;
  ShellLink link_;
  PersistFace persist_;
};

HRESULT PersistFace::QueryInterface(REFIID iid, void** object) { return link_.QueryInterface(iid, object); }
ULONG PersistFace::AddRef() { return link_.AddRef(); }
ULONG PersistFace::Release() {
  Log("IPersistFile::Release");
  return link_.Release();
}
HRESULT PersistFace::Save(LPCOLESTR file, BOOL) { return link_.SaveTo(file); }

// The shell's allocator: one object for the session; its blocks are counted until freed.
class ShellAllocator final : public IMalloc {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = iid == UnknownInterface ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }  // lives as long as the session
  void* Alloc(SIZE_T size) override {
    void* block = ::operator new(size == 0 ? 1 : size);
    Sh().blocks[block] = size;
    return block;
  }
  void* Realloc(void*, SIZE_T) override { return nullptr; }
  void Free(void* block) override {
    Log("IMalloc::Free", {Hex(reinterpret_cast<std::uintptr_t>(block))});
    auto found = Sh().blocks.find(block);
    if (found == Sh().blocks.end()) return;  // not ours: the real allocator would corrupt its heap
    Sh().blocks.erase(found);
    ::operator delete(block);
  }
  SIZE_T GetSize(void* block) override {
    auto found = Sh().blocks.find(block);
    return found == Sh().blocks.end() ? static_cast<SIZE_T>(-1) : found->second;
  }
  int DidAlloc(void* block) override { return Sh().blocks.count(block) ? 1 : 0; }
  void HeapMinimize() override {}
};

}  // namespace

}  // namespace winsim

using namespace winsim;

extern "C" {

HRESULT WINAPI CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid,
                                void** object) {
  Log("CoCreateInstance", {Describe(classId), Describe(iid), Hex(context)});
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ProcessState* process = CurrentProcess();
  if (process == nullptr || process->comCount <= 0) return CO_E_NOTINITIALIZED;
  if (HRESULT failure = Failed("CoCreateInstance", Describe(classId), REGDB_E_CLASSNOTREG)) {
    return failure;
  }
  if (!(classId == ShellLinkClass) || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  auto* link = new ShellLinkObject;
  HRESULT result = link->Provide(iid, object);
  QuietCalls quiet;
  link->Release();  // the interface asked for holds the object now, or nothing does
  return result;
}

HRESULT WINAPI SHGetMalloc(IMalloc** allocator) {
  Log("SHGetMalloc");
  if (allocator == nullptr) return E_INVALIDARG;
  static ShellAllocator shellAllocator;
  if (HRESULT failure = Failed("SHGetMalloc", "", E_FAIL)) {
    *allocator = nullptr;
    return failure;
  }
  *allocator = &shellAllocator;
  return S_OK;
}

// The list holds the folder's path as its one item: [count][path with NUL][0 0].
HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list) {
  Log("SHGetSpecialFolderLocation", {Hex(reinterpret_cast<std::uintptr_t>(owner)), std::to_string(folder)});
  if (list == nullptr) return E_INVALIDARG;
  *list = nullptr;
  if (HRESULT failure = Failed("SHGetSpecialFolderLocation", std::to_string(folder), E_FAIL)) {
    return failure;
  }
  std::optional<std::string> path = SpecialFolder(folder);
  if (!path) return E_INVALIDARG;
  std::size_t itemSize = 2 + path->size() + 1;
  IMalloc* shell = nullptr;
  {
    QuietCalls quiet;
    SHGetMalloc(&shell);
  }
  auto* bytes = static_cast<BYTE*>(shell->Alloc(itemSize + 2));
  WORD count = static_cast<WORD>(itemSize);
  std::memcpy(bytes, &count, 2);
  std::memcpy(bytes + 2, path->c_str(), path->size() + 1);
  bytes[itemSize] = 0;
  bytes[itemSize + 1] = 0;
  *list = reinterpret_cast<LPITEMIDLIST>(bytes);
  return S_OK;
}

// Windows writes at most MAX_PATH characters and fails for a path that does not fit.
BOOL WINAPI SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path) {
  Log("SHGetPathFromIDList", {Hex(reinterpret_cast<std::uintptr_t>(list))});
  if (list == nullptr || path == nullptr) return FALSE;
  if (Failed("SHGetPathFromIDList", "", E_FAIL) != S_OK) {
    path[0] = '\0';
    return FALSE;
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  WORD count;
  std::memcpy(&count, bytes, 2);
  std::string text(reinterpret_cast<const char*>(bytes + 2));
  if (count < 3 || text.size() >= MaxPath) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, text.c_str(), text.size() + 1);
  return TRUE;
}

// Recorded; what the shell would start for the file is not simulated. Above 32 means success.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                               LPCSTR folder, int show) {
  auto text = [](LPCSTR value) { return value != nullptr ? std::string(value) : std::string(); };
  Log("ShellExecuteA", {Hex(reinterpret_cast<std::uintptr_t>(owner)), text(verb), text(file),
                        text(parameters), text(folder), std::to_string(show)});
  Sh().executes.push_back(ShellExecuteRecord{owner, text(verb), text(file), text(parameters),
                                            text(folder), show});
  DWORD error = 0;
  if (TakeFault("ShellExecuteA", text(file), ERROR_FILE_NOT_FOUND, &error)) {
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(error));
  }
  return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(42));
}

}  // extern "C"

namespace winsim {

std::optional<ShellLink> SavedLink(const std::string& path) {
  auto found = Sh().links.find(Upper(path));
  if (found == Sh().links.end()) return std::nullopt;
  return found->second.second;
}

std::vector<std::string> SavedLinkPaths() {
  std::vector<std::string> paths;
  for (const auto& [key, entry] : Sh().links) paths.push_back(entry.first);
  return paths;
}

void SetSpecialFolder(int folder, const std::string& path) { Sh().folders[folder] = path; }

const std::vector<ShellExecuteRecord>& ShellExecutes() { return Sh().executes; }

int LiveShellObjects() { return static_cast<int>(Sh().objects.size()); }

int LiveShellAllocations() { return static_cast<int>(Sh().blocks.size()); }

}  // namespace winsim
