// Libraries that a program loads at run time (LoadLibraryA, GetProcAddress, FreeLibrary). The one
// that can be loaded is COMDLG32.DLL with the common dialogs' two exports; every other name is a
// library that is not there. Each process counts its own loads: the library stays loaded until
// as many FreeLibrary calls as loads, or the process's end. A fault on LoadLibraryA stands for a
// library missing from the system, one on GetProcAddress for an export missing from it.
#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "process.h"

namespace winsim {
namespace {

constexpr char CommonDialogs[] = "COMDLG32.DLL";
// The library's base address, which is its handle: the same in every process, as a system
// library's is.
const HMODULE CommonDialogsModule =
    reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x7FE10000u));

// The file name a library is loaded by, in capitals: the last part of a path, ".DLL" added when
// it has no extension (as the loader does).
std::string LibraryFileName(const char* name) {
  std::string file = name;
  std::size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  if (file.find('.') == std::string::npos) file += ".DLL";
  return Upper(file);
}

// Whether the calling process holds the library of `module`.
bool Holds(HMODULE module) {
  ProcessState* process = CurrentProcess();
  if (process == nullptr || module != CommonDialogsModule) return false;
  auto found = process->libraries.find(CommonDialogs);
  return found != process->libraries.end() && found->second > 0;
}

// Any export's address in the one pointer type GetProcAddress hands out; the caller casts it back.
template <typename Function>
FARPROC Export(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace
}  // namespace winsim

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR name) {
  using namespace winsim;
  Log("LoadLibraryA", {name != nullptr ? name : "(null)"});
  ProcessState* process = CurrentProcess();
  if (name == nullptr || process == nullptr) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = 0;
  if (TakeFault("LoadLibraryA", name, ERROR_MOD_NOT_FOUND, &error)) return nullptr;
  if (LibraryFileName(name) != CommonDialogs) {
    SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ++process->libraries[CommonDialogs];
  return CommonDialogsModule;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  using namespace winsim;
  const bool byName = name != nullptr && !IS_INTRESOURCE(name);
  Log("GetProcAddress", {Hex(reinterpret_cast<std::uintptr_t>(module)),
                         byName ? name : "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name))});
  if (!Holds(module)) {
    SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DWORD error = 0;
  if (byName && TakeFault("GetProcAddress", name, ERROR_PROC_NOT_FOUND, &error)) return nullptr;
  // Exports are found by their exact name; winsim knows none by ordinal.
  const std::string wanted = byName ? name : "";
  if (wanted == "GetOpenFileNameA") return Export(&::GetOpenFileNameA);
  if (wanted == "CommDlgExtendedError") return Export(&::CommDlgExtendedError);
  SetError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  using namespace winsim;
  Log("FreeLibrary", {Hex(reinterpret_cast<std::uintptr_t>(module))});
  if (!Holds(module)) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  --CurrentProcess()->libraries[CommonDialogs];
  return TRUE;
}

}  // extern "C"
