// Drives and the VWIN32 device: drive types, and MS-DOS block-device IOCTLs (interrupt 21h
// function 440Dh) for media identification and ejection.
#include <cstring>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "sim.h"

namespace winsim {

struct DrivesState {
  std::map<char, DriveState> drives;
  bool hasVwin32 = true;
  std::vector<char> ejected;
  std::vector<DosRequest> dosRequests;
};

namespace {

DrivesState& D() {
  EnsureMachine();
  return AreaOf(S().drives);
}

}  // namespace

const DriveState* FindDrive(char letter) {
  auto found = D().drives.find(letter);
  return found == D().drives.end() ? nullptr : &found->second;
}

namespace {

constexpr const char* Vwin32Name = "\\\\.\\VWIN32";
constexpr DWORD CarryFlag = 1;
constexpr DWORD GenericIoctl = 0x440D;  // AX: IOCTL for block devices
constexpr DWORD GetMediaId = 0x4866;    // CX: category 48h, minor code 66h
constexpr DWORD EjectMedia = 0x0849;    // CX: category 08h, minor code 49h
constexpr DWORD InvalidFunction = 0x01, InvalidDrive = 0x0F, NotReady = 0x15;  // DOS errors
constexpr char CurrentDrive = 'C';

UINT TypeCode(DriveKind kind) {
  switch (kind) {
    case DriveKind::Removable: return DRIVE_REMOVABLE;
    case DriveKind::Fixed: return DRIVE_FIXED;
    case DriveKind::CdRom: return DRIVE_CDROM;
    case DriveKind::Remote: return DRIVE_REMOTE;
    case DriveKind::RamDisk: return DRIVE_RAMDISK;
  }
  return DRIVE_UNKNOWN;
}

char LetterOf(char letter) { return letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter; }

// The drive a root path names: "X:", "X:\" (or with a slash), a lone "\" for the current drive.
std::optional<char> DriveOfRoot(LPCSTR root) {
  if (root == nullptr) return CurrentDrive;
  std::size_t length = std::strlen(root);
  if (length == 1 && (root[0] == '\\' || root[0] == '/')) return CurrentDrive;
  if (length < 2 || length > 3 || root[1] != ':') return std::nullopt;
  if (length == 3 && root[2] != '\\' && root[2] != '/') return std::nullopt;
  char letter = LetterOf(root[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

void Fail(DIOC_REGISTERS& registers, DWORD error) {
  registers.reg_EAX = (registers.reg_EAX & 0xFFFF0000u) | error;
  registers.reg_Flags |= CarryFlag;
}

// Carries out one interrupt 21h call on the registers, as MS-DOS under VWIN32 does.
void RunDosCall(DIOC_REGISTERS& registers) {
  DrivesState& m = D();
  if ((registers.reg_EAX & 0xFFFF) != GenericIoctl) return Fail(registers, InvalidFunction);
  DWORD number = registers.reg_EBX & 0xFF;  // 0: the default drive, 1: A: ...
  char letter = number == 0 ? CurrentDrive : static_cast<char>('A' + number - 1);
  auto drive = m.drives.find(letter);
  if (number > 26 || drive == m.drives.end()) return Fail(registers, InvalidDrive);
  DriveState& state = drive->second;
  if (state.kind == DriveKind::Remote) return Fail(registers, InvalidFunction);
  switch (registers.reg_ECX & 0xFFFF) {
    case GetMediaId:
      // The record goes to DS:DX; the address is the caller's and is not written through here.
      if (!state.hasMedium) return Fail(registers, NotReady);
      break;
    case EjectMedia:
      if (state.kind != DriveKind::Removable && state.kind != DriveKind::CdRom) {
        return Fail(registers, InvalidFunction);
      }
      if (!state.hasMedium) return Fail(registers, NotReady);
      state.hasMedium = false;
      m.ejected.push_back(letter);
      break;
    default:
      return Fail(registers, InvalidFunction);
  }
  registers.reg_Flags &= ~CarryFlag;
}

DriveState& DriveOf(char letter) {
  auto drive = D().drives.find(LetterOf(letter));
  if (drive == D().drives.end()) {
    winsim::Fail(std::string("no drive ") + letter + ":");
    static DriveState none;
    none = DriveState{};
    return none;
  }
  return drive->second;
}

}  // namespace

void InstallStandardDrives() {
  D().drives['A'] = DriveState{DriveKind::Removable, false};
  D().drives['C'] = DriveState{DriveKind::Fixed, true};
}

void SetDrive(char letter, DriveKind kind, bool hasMedium) {
  D().drives[LetterOf(letter)] = DriveState{kind, hasMedium};
}

void RemoveDrive(char letter) { D().drives.erase(LetterOf(letter)); }
void InsertMedium(char letter) { DriveOf(letter).hasMedium = true; }
bool DriveHasMedium(char letter) { return DriveOf(letter).hasMedium; }
const std::vector<char>& EjectedMedia() { return D().ejected; }
const std::vector<DosRequest>& DosRequests() { return D().dosRequests; }
void RemoveVwin32() { D().hasVwin32 = false; }

}  // namespace winsim

using namespace winsim;

extern "C" {

DWORD WINAPI GetLogicalDrives() {
  Log("GetLogicalDrives");
  DWORD mask = 0;
  for (const auto& [letter, drive] : D().drives) mask |= 1u << (letter - 'A');
  return mask;
}

UINT WINAPI GetDriveTypeA(LPCSTR rootPath) {
  Log("GetDriveTypeA", {rootPath != nullptr ? rootPath : "(null)"});
  std::optional<char> letter = DriveOfRoot(rootPath);
  if (!letter) return DRIVE_NO_ROOT_DIR;
  auto drive = D().drives.find(*letter);
  return drive == D().drives.end() ? DRIVE_NO_ROOT_DIR : TypeCode(drive->second.kind);
}

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD shareMode,
                          SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                          HANDLE templateFile) {
  (void)security, (void)templateFile;
  Log("CreateFileA", {name != nullptr ? name : "(null)", Hex(access), Hex(shareMode),
                      Hex(disposition), Hex(flags)});
  DrivesState& m = D();
  if (name == nullptr) return INVALID_HANDLE_VALUE;
  std::string upper = Upper(name);
  if (upper.rfind("\\\\.\\", 0) == 0) {
    // Devices open whatever the disposition; VWIN32 is the only one this machine has.
    if (upper != Vwin32Name || !m.hasVwin32) return INVALID_HANDLE_VALUE;
    return NewKernelHandle(KernelObject{HandleKind::Device, nullptr, CurrentProcess(), access, upper});
  }
  const FileEntry* file = FindFile(name);
  if (disposition != OPEN_EXISTING || file == nullptr || file->kind == FileEntry::Folder) {
    return INVALID_HANDLE_VALUE;
  }
  return NewKernelHandle(KernelObject{HandleKind::File, nullptr, CurrentProcess(), access, file->path});
}

BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                            DWORD outSize, LPDWORD returned, OVERLAPPED* overlapped) {
  (void)overlapped;
  Log("DeviceIoControl", {Hex(reinterpret_cast<std::uintptr_t>(device)), Hex(code),
                          std::to_string(inSize), std::to_string(outSize)});
  DrivesState& m = D();
  KernelObject* object = FindKernelObject(device);
  if (object == nullptr || object->kind != HandleKind::Device) return FALSE;
  if (code != VWIN32_DIOC_DOS_IOCTL || in == nullptr || inSize < sizeof(DIOC_REGISTERS)) {
    return FALSE;
  }
  DosRequest request;
  std::memcpy(&request.before, in, sizeof request.before);
  request.after = request.before;
  RunDosCall(request.after);
  m.dosRequests.push_back(request);
  if (out != nullptr && outSize >= sizeof(DIOC_REGISTERS)) {
    std::memcpy(out, &request.after, sizeof request.after);
    if (returned != nullptr) *returned = sizeof(DIOC_REGISTERS);
  } else if (returned != nullptr) {
    *returned = 0;
  }
  return TRUE;
}

}  // extern "C"
