// Questions about files by name, answered from the simulated file system: OpenFile's existence
// test (OF_EXIST) and GetFileAttributesA.
#include <cstring>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"

namespace winsim {

namespace {

constexpr std::size_t OpenFilePathLimit = OFS_MAXPATHNAME - 1;
constexpr HFILE ClosedFileHandle = 1;  // OF_EXIST closes the file again; the value only says "found"

bool IsAbsolute(const std::string& path) {
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// A name without a folder is looked for where OpenFile looks: the program's folder, the system
// folder, then the Windows folder. A full path stands as given.
std::string FullPathOf(const std::string& name) {
  if (IsAbsolute(name) || name.find_first_of("\\/:") != std::string::npos) return name;
  std::string own = ModulePathOf(CurrentProcess());
  std::size_t slash = own.rfind('\\');
  std::vector<std::string> folders;
  if (slash != std::string::npos) folders.push_back(own.substr(0, slash));
  folders.push_back(WindowsDirectory() + "\\SYSTEM");
  folders.push_back(WindowsDirectory());
  for (const std::string& folder : folders) {
    std::string candidate = folder + "\\" + name;
    if (const FileEntry* entry = FindFile(candidate); entry && entry->kind != FileEntry::Folder) {
      return candidate;
    }
  }
  return folders.front() + "\\" + name;
}

// Files are entries of their own; a folder is an entry of its own or the folder of another path.
enum class Found { Nothing, File, Folder };

Found Look(const std::string& path) {
  if (path.find_first_of("*?") != std::string::npos) return Found::Nothing;
  const FileEntry* entry = FindFile(path);
  if (entry != nullptr) return entry->kind == FileEntry::Folder ? Found::Folder : Found::File;
  return PathExists(path) ? Found::Folder : Found::Nothing;
}

bool OnFixedDisk(const std::string& path) {
  const DriveState* drive =
      FindDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
  return drive != nullptr && drive->kind == DriveKind::Fixed;
}

}  // namespace

}  // namespace winsim

using namespace winsim;

extern "C" {

// Only the existence test: the file is opened and closed again, and the record tells its full path.
// A full path longer than the record's 127 characters is refused with an empty path in the record,
// as Wine in Windows 98 mode answers.
HFILE WINAPI OpenFile(LPCSTR name, OFSTRUCT* record, UINT style) {
  Log("OpenFile", {name != nullptr ? name : "(null)", Hex(style)});
  if (name == nullptr || record == nullptr || style != OF_EXIST) {
    SetError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  DWORD error = 0;
  std::string path = FullPathOf(name);
  record->cBytes = sizeof(OFSTRUCT);
  record->fFixedDisk = 0;
  record->szPathName[0] = '\0';
  if (TakeFault("OpenFile", name, ERROR_FILE_NOT_FOUND, &error)) {
    record->nErrCode = static_cast<WORD>(error);
    return HFILE_ERROR;
  }
  if (path.size() > OpenFilePathLimit) {
    record->nErrCode = ERROR_FILENAME_EXCED_RANGE;
    SetError(ERROR_FILENAME_EXCED_RANGE);
    return HFILE_ERROR;
  }
  std::memcpy(record->szPathName, path.c_str(), path.size() + 1);
  if (Look(path) != Found::File) {
    record->nErrCode = ERROR_FILE_NOT_FOUND;
    SetError(ERROR_FILE_NOT_FOUND);
    return HFILE_ERROR;
  }
  record->fFixedDisk = OnFixedDisk(path) ? 1 : 0;
  record->nErrCode = 0;
  return ClosedFileHandle;
}

DWORD WINAPI GetFileAttributesA(LPCSTR name) {
  Log("GetFileAttributesA", {name != nullptr ? name : "(null)"});
  DWORD error = 0;
  if (name == nullptr || TakeFault("GetFileAttributesA", name, ERROR_FILE_NOT_FOUND, &error)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  switch (Look(name)) {
    case Found::File: return FILE_ATTRIBUTE_ARCHIVE;
    case Found::Folder: return FILE_ATTRIBUTE_DIRECTORY;
    case Found::Nothing: break;
  }
  SetError(ERROR_FILE_NOT_FOUND);
  return INVALID_FILE_ATTRIBUTES;
}

}  // extern "C"
