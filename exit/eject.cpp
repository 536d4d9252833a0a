// Ejection of removable media: MS-DOS block-device IOCTLs through VWIN32 for each such drive.
#include "eject.h"

#include "core/exit_types.h"
#include "core/settings_record.h"
#include "core/text.h"

namespace {

constexpr DWORD DosIoctl = 0x440D;
constexpr DWORD GetMediaId = 0x4866;    // category 48h, minor code 66h
constexpr DWORD EjectMedia = 0x0849;    // category 08h, minor code 49h
constexpr DWORD CarryFlag = 1;
constexpr unsigned MediaIdSize = 28;
constexpr unsigned LastDrive = 26;

void CallDos(HANDLE vwin32, DIOC_REGISTERS& registers) {
  DWORD returned = 0;
  DeviceIoControl(vwin32, VWIN32_DIOC_DOS_IOCTL, &registers, sizeof registers, &registers,
                  sizeof registers, &returned, nullptr);
}

}  // namespace

void EjectDrive(HANDLE vwin32, unsigned drive) {
  if (drive == 1 || drive == 2) return;  // floppy drives are never ejected
  DIOC_REGISTERS registers;
  unsigned char mediaId[MediaIdSize];
  ZeroBytes(&registers, sizeof registers);
  ZeroBytes(mediaId, sizeof mediaId);

  registers.reg_EAX = DosIoctl;
  registers.reg_EBX = drive;
  registers.reg_ECX = GetMediaId;
  // VWIN32 takes the buffer's 32-bit address.
  registers.reg_EDX = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(mediaId));
  registers.reg_Flags = CarryFlag;  // a call that never reaches MS-DOS counts as failed
  CallDos(vwin32, registers);
  if (registers.reg_Flags & CarryFlag) return;  // no medium, or the probe did not run

  registers.reg_EAX = DosIoctl;
  registers.reg_EBX = drive;
  registers.reg_ECX = EjectMedia;
  CallDos(vwin32, registers);
}

void EjectRemovableMedia() {
  if (SettingsRecord.ExitType == TypeStandby || SettingsRecord.ExitType == TypeScreensaver) return;
  HANDLE vwin32 = CreateFileA("\\\\.\\vwin32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (vwin32 == INVALID_HANDLE_VALUE) return;
  DWORD drives = GetLogicalDrives();
  for (unsigned drive = 1; drive <= LastDrive; ++drive) {
    if ((drives & (1u << (drive - 1))) == 0) continue;
    char root[16];
    wsprintfA(root, "%hc:", static_cast<int>('@' + drive));
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) EjectDrive(vwin32, drive);
  }
  CloseHandle(vwin32);
}
