// The registry as the autorun and policy probes and writers use it: a query for a value's
// existence alone, a buffer too small, deleting values, type 5 data kept byte for byte, a key that
// is only opened, never created; and the virtual keys of letters that a shell link's hotkey takes.
#include <gtest/gtest.h>

#include "winsim/desktop.h"

using winsim::Desktop;
using winsim::Fault;

namespace {

const char* const RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const PoliciesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

}  // namespace

TEST(RegistryValues, ExistenceQueriesSmallBuffersAndDeletingValues) {
  Desktop pc;
  pc.registry().set(HKEY_LOCAL_MACHINE, RunKey, "Tool", REG_BINARY,
                    std::vector<std::uint8_t>(1000, 0x41));
  pc.faults().add(Fault{"RegDeleteValueA", 1, 1, 0, "Tool"});
  LONG exists = -1, tooSmall = -1, absent = -1, refused = -1, deleted = -1, again = -1;
  DWORD needed = 0;
  pc.startProbe([&] {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, RunKey, 0, KEY_QUERY_VALUE, &key);
    exists = RegQueryValueExA(key, "Tool", nullptr, nullptr, nullptr, nullptr);
    BYTE data[10];
    needed = sizeof data;
    tooSmall = RegQueryValueExA(key, "Tool", nullptr, nullptr, data, &needed);
    absent = RegQueryValueExA(key, "Other", nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, RunKey, 0, KEY_ALL_ACCESS, &key);
    refused = RegDeleteValueA(key, "Tool");  // the fault, once
    deleted = RegDeleteValueA(key, "Tool");
    again = RegDeleteValueA(key, "Tool");
    RegCloseKey(key);
    return 0;
  });
  EXPECT_EQ(exists, ERROR_SUCCESS);  // whatever the length of its data
  EXPECT_EQ(tooSmall, ERROR_MORE_DATA);
  EXPECT_EQ(needed, 1000u);
  EXPECT_EQ(absent, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(refused, ERROR_ACCESS_DENIED);
  EXPECT_EQ(deleted, ERROR_SUCCESS);
  EXPECT_EQ(again, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(pc.registry().get(HKEY_LOCAL_MACHINE, RunKey, "Tool"));
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(RegistryValues, Type5DataIsKeptAsWrittenAndAMissingKeyIsNotMadeByOpening) {
  Desktop pc;
  LONG missing = -1, written = -1;
  pc.startProbe([&] {
    HKEY key = nullptr;
    missing = RegOpenKeyExA(HKEY_CURRENT_USER, PoliciesKey, 0, KEY_ALL_ACCESS, &key);
    return 0;
  });
  EXPECT_EQ(missing, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_CURRENT_USER, PoliciesKey));
  pc.registry().createKey(HKEY_CURRENT_USER, PoliciesKey);
  pc.startProbe([&] {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, PoliciesKey, 0, KEY_ALL_ACCESS, &key);
    const BYTE on[4] = {1, 0, 0, 0};
    written = RegSetValueExA(key, "NoLogOff", 0, REG_DWORD_BIG_ENDIAN, on, sizeof on);
    RegCloseKey(key);
    return 0;
  });
  EXPECT_EQ(written, ERROR_SUCCESS);
  auto value = pc.registry().get(HKEY_CURRENT_USER, PoliciesKey, "NoLogOff");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_DWORD_BIG_ENDIAN));
  EXPECT_EQ(value->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

// A lower-case letter is its key alone; a capital needs Shift (0x100 in the high byte).
TEST(Keyboard, VirtualKeysOfLetters) {
  Desktop pc;
  SHORT x = 0, q = 0, capitalX = 0;
  pc.startProbe([&] {
    x = VkKeyScanA('x');
    q = VkKeyScanA('q');
    capitalX = VkKeyScanA('X');
    return 0;
  });
  EXPECT_EQ(x, 0x58);
  EXPECT_EQ(q, 0x51);
  EXPECT_EQ(capitalX, 0x158);
}
