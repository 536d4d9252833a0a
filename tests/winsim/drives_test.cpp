// Drives and the VWIN32 device: drive types, media identification and ejection through MS-DOS
// block-device IOCTLs, as Windows 98 has them.
#include "machine_test.h"
#include "winsim/machine.h"

using winsim::Desktop;
using winsim::DriveKind;

namespace {

// GenericIoctl goes in AX: function 44h in the high byte, subfunction 0Dh in the low one. The two
// request codes go in CX, with the category in the high byte and the minor code in the low one, so
// 0x0849 is category 08h, minor code 49h. Carry is bit 0 of the flags, which MS-DOS sets on
// failure.
constexpr DWORD GenericIoctl = 0x440D, GetMediaId = 0x4866, EjectMedia = 0x0849, Carry = 1;

// Gives INVALID_HANDLE_VALUE where the device is absent. The caller closes the handle.
HANDLE OpenVwin32() {
  return CreateFileA("\\\\.\\vwin32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// One interrupt 21h function 440Dh call for drive `number` (1 is A:) with the carry preset.
DIOC_REGISTERS DosIoctl(HANDLE device, DWORD number, DWORD minorCode, BOOL* result = nullptr) {
  // The registers not set below go in as zero.
  DIOC_REGISTERS registers{};
  registers.reg_EAX = GenericIoctl;
  registers.reg_EBX = number;
  registers.reg_ECX = minorCode;
  registers.reg_EDX = 0x00401234;  // a buffer address as a 32-bit program passes it
  // With the carry set beforehand, a clear carry afterwards can only come from the call itself, so
  // a call that left the registers alone would not pass for a success.
  registers.reg_Flags = Carry;
  DWORD returned = 0;
  // The same structure is input and output, so the answer overwrites the request. The BOOL tells
  // only whether the device took the call; the outcome of the DOS function is in the carry and AX.
  BOOL ok = DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &registers, sizeof registers,
                            &registers, sizeof registers, &returned, nullptr);
  if (result != nullptr) *result = ok;
  return registers;
}

}  // namespace

TEST(Drives, TypesOfTheDrivesAsTheirRootsNameThem) {
  Desktop pc;
  pc.drives().add('D', DriveKind::CdRom);
  pc.drives().add('E', DriveKind::Remote);
  pc.drives().add('F', DriveKind::RamDisk);
  // No medium in this one: the type must not depend on it.
  pc.drives().add('G', DriveKind::Removable, false);
  // A root is a letter of either case and a colon, with at most one slash of either kind after it.
  // A folder path or a letter without its colon names no root.
  const struct {
    const char* root;
    UINT type;
  } cases[] = {
      {"A:", DRIVE_REMOVABLE}, {"a:\\", DRIVE_REMOVABLE}, {"C:", DRIVE_FIXED},
      {"C:\\", DRIVE_FIXED},   {"c:/", DRIVE_FIXED},       {"D:", DRIVE_CDROM},
      {"E:\\", DRIVE_REMOTE},  {"F:", DRIVE_RAMDISK},      {"G:", DRIVE_REMOVABLE},
      {"H:", DRIVE_NO_ROOT_DIR}, {"C:\\WINDOWS", DRIVE_NO_ROOT_DIR}, {"C", DRIVE_NO_ROOT_DIR},
      {"", DRIVE_NO_ROOT_DIR}, {nullptr, DRIVE_FIXED},  // no root: the current drive
  };
  DWORD mask = 0;
  std::vector<UINT> types;
  pc.startProbe([&] {
    mask = GetLogicalDrives();
    for (const auto& c : cases) types.push_back(GetDriveTypeA(c.root));
    return 0;
  });
  // Bit 0 is A:, so A: gives 0x01 and C: to G: give 0x04 + 0x08 + 0x10 + 0x20 + 0x40 = 0x7C. B:
  // stays clear.
  EXPECT_EQ(mask, 0x7Du);  // A:, C: to G:
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(types[i], cases[i].type) << (cases[i].root != nullptr ? cases[i].root : "(null)");
  }
}

TEST(Drives, TheVwin32DeviceOpensUnlessTheSystemHasNone) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    Desktop pc;
    if (!present) pc.drives().removeVwin32();
    // Each starts at the value the checks would reject when the device is present, so a probe that
    // never ran fails the test.
    bool opened = false, other = true;
    BOOL closed = FALSE;
    pc.startProbe([&] {
      HANDLE device = OpenVwin32();
      opened = device != INVALID_HANDLE_VALUE;
      if (opened) closed = CloseHandle(device);
      HANDLE unknown = CreateFileA("\\\\.\\NODEVICE", 0, 0, nullptr, 0, 0, nullptr);
      other = unknown != INVALID_HANDLE_VALUE;
      return 0;
    });
    EXPECT_EQ(opened, present);
    // Without the device CloseHandle is not called, and closed keeps its FALSE.
    EXPECT_EQ(closed, present ? TRUE : FALSE);
    EXPECT_FALSE(other);
    // Failed opens must not leave a handle counted either.
    EXPECT_EQ(pc.apps().openHandles(), 0);
  }
}

TEST(Drives, GetMediaIdAndEjectByDriveKindAndMedium) {
  // Identification and ejection differ only for the fixed disk, which can be identified but not
  // ejected. The error columns are compared only where the matching call is expected to fail.
  const struct {
    const char* name;
    DriveKind kind;
    bool medium;
    bool probeOk, ejectOk;
    DWORD probeError, ejectError;  // AX after a failed call
  } cases[] = {
      {"removable with a medium", DriveKind::Removable, true, true, true, 0, 0},
      {"CD-ROM with a disc", DriveKind::CdRom, true, true, true, 0, 0},
      {"empty removable", DriveKind::Removable, false, false, false, 0x15, 0x15},
      {"empty CD-ROM", DriveKind::CdRom, false, false, false, 0x15, 0x15},
      {"fixed disk", DriveKind::Fixed, true, true, false, 0, 0x01},
      {"network drive", DriveKind::Remote, true, false, false, 0x01, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    pc.drives().add('D', c.kind, c.medium);
    DIOC_REGISTERS probe{}, eject{};
    BOOL ran = FALSE;
    pc.startProbe([&] {
      HANDLE device = OpenVwin32();
      // Drive 4 is D:. Identification has to come first, since a successful ejection takes out the
      // medium it asks about.
      probe = DosIoctl(device, 4, GetMediaId, &ran);
      eject = DosIoctl(device, 4, EjectMedia);
      CloseHandle(device);
      return 0;
    });
    EXPECT_TRUE(ran);  // the call reached MS-DOS whatever its outcome
    EXPECT_EQ((probe.reg_Flags & Carry) == 0, c.probeOk);
    EXPECT_EQ((eject.reg_Flags & Carry) == 0, c.ejectOk);
    if (!c.probeOk) {
      EXPECT_EQ(probe.reg_EAX & 0xFFFF, c.probeError);
    }
    if (!c.ejectOk) {
      EXPECT_EQ(eject.reg_EAX & 0xFFFF, c.ejectError);
    }
    EXPECT_EQ(pc.drives().ejected(), c.ejectOk ? std::vector<char>{'D'} : std::vector<char>{});
    // The medium remains only if there was one and the ejection failed, as with the fixed disk and
    // the network drive.
    EXPECT_EQ(pc.drives().hasMedium('D'), c.medium && !c.ejectOk);
  }
}

TEST(Drives, EveryRequestIsKeptWithItsRegisters) {
  Desktop pc;
  pc.drives().add('E', DriveKind::CdRom);
  DIOC_REGISTERS second{};
  pc.startProbe([&] {
    HANDLE device = OpenVwin32();
    DosIoctl(device, 5, GetMediaId);
    // Kept to compare the registers the caller got back with those in the record.
    second = DosIoctl(device, 5, EjectMedia);
    DosIoctl(device, 5, EjectMedia);  // nothing left to eject
    DosIoctl(device, 9, GetMediaId);  // no drive I:
    CloseHandle(device);
    return 0;
  });
  // Requests come in call order, failed ones included, each with its registers before and after
  // the call.
  auto requests = pc.drives().requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].before.reg_ECX, GetMediaId);
  EXPECT_EQ(requests[0].before.reg_EBX, 5u);
  EXPECT_EQ(requests[0].before.reg_EDX, 0x00401234u);  // the buffer address, kept as given
  EXPECT_EQ(requests[0].before.reg_Flags, Carry);
  EXPECT_EQ(requests[0].after.reg_Flags & Carry, 0u);
  EXPECT_EQ(requests[1].before.reg_ECX, EjectMedia);
  EXPECT_EQ(requests[1].after.reg_Flags, second.reg_Flags);
  EXPECT_EQ(requests[2].after.reg_Flags & Carry, Carry);
  EXPECT_EQ(requests[3].after.reg_EAX & 0xFFFF, 0x0Fu);  // invalid drive
  // One entry for two ejection calls: the second one failed and adds nothing.
  EXPECT_EQ(pc.drives().ejected(), std::vector<char>{'E'});
}

TEST(Drives, CallsTheDeviceRefuses) {
  Desktop pc;
  pc.drives().add('D', DriveKind::CdRom);
  // The three calls expected to fail start at TRUE and the other at FALSE, so each result must
  // really be written.
  BOOL wrongCode = TRUE, shortBuffer = TRUE, notDevice = TRUE, otherFunction = FALSE;
  DIOC_REGISTERS other{};
  pc.startProbe([&] {
    HANDLE device = OpenVwin32();
    DIOC_REGISTERS registers{GenericIoctl, 0, EjectMedia, 4, 0, 0, Carry};
    DWORD returned = 0;
    wrongCode = DeviceIoControl(device, 7, &registers, sizeof registers, &registers,
                                sizeof registers, &returned, nullptr);
    // 20 bytes cannot hold the structure, whose seven 32-bit registers take 28.
    shortBuffer = DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &registers, 20, &registers, 20,
                                  &returned, nullptr);
    notDevice = DeviceIoControl(reinterpret_cast<HANDLE>(0x5555), VWIN32_DIOC_DOS_IOCTL,
                                &registers, sizeof registers, &registers, sizeof registers,
                                &returned, nullptr);
    // The fields run EBX, EDX, ECX, EAX, EDI, ESI, flags, so this is drive 4 in EBX and 0x3600 in
    // EAX. The flags go in as zero, so the carry checked below was set by the call.
    other = DIOC_REGISTERS{4, 0, 0, 0x3600, 0, 0, 0};  // function 36h: not an IOCTL
    otherFunction = DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &other, sizeof other, &other,
                                    sizeof other, &returned, nullptr);
    CloseHandle(device);
    return 0;
  });
  EXPECT_FALSE(wrongCode);
  EXPECT_FALSE(shortBuffer);
  EXPECT_FALSE(notDevice);
  // DeviceIoControl succeeds although the DOS function fails; only the carry shows the failure.
  EXPECT_TRUE(otherFunction);
  EXPECT_EQ(other.reg_Flags & Carry, Carry);
  // The function 36h call is the one kept; calls that DeviceIoControl itself turns down leave no
  // request.
  EXPECT_EQ(pc.drives().requests().size(), 1u);
  EXPECT_TRUE(pc.drives().ejected().empty());
  EXPECT_TRUE(pc.drives().hasMedium('D'));
}
