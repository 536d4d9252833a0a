// The stored settings: what is read at start-up, what a save writes (types, lengths, order), delete.
#include <cstring>

#include "haltix_test.h"

using namespace haltix_test;
using winsim::Desktop;

namespace {

int Save(winsim::App& app) { return static_cast<int>(app.call("_Z12SaveSettingsv")); }
int Delete(winsim::App& app) { return static_cast<int>(app.call("_Z14DeleteSettingsv")); }

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::optional<winsim::RegistryValue> Stored(Desktop& pc, const std::string& name) {
  return pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, name);
}

// The seventeen values: name, data length, text stored from a fresh record with its defaults.
struct StoredField {
  const char* name;
  std::size_t length;
  const char* defaultText;
};
const StoredField Fields[] = {
    {"ForceFlag", 7, "0"},     {"ClickFlag", 7, "1"},   {"ConfirmFlag", 7, "0"},
    {"EjectFlag", 7, "0"},     {"ExitType", 7, "10"},   {"TimerFlag", 7, "0"},
    {"TimerValue", 7, "30"},   {"AtFlag", 7, "0"},      {"AtValue", 7, "230000"},
    {"WarnFlag", 7, "0"},      {"WarnValue", 7, "10"},  {"BlockFlag", 7, "0"},
    {"HotkeyFlag", 7, "0"},    {"HotKey", 7, "X"},      {"RunBeforeExit", 7, "0"},
    {"ProgramsToRun", 1024, ""},
};

}  // namespace

TEST(SettingsStore, SaveWritesEveryValueAsTextOfItsFieldLength) {
  Desktop pc;
  auto app = pc.start("/z");
  EXPECT_EQ(Save(app), 1);
  for (const StoredField& field : Fields) {
    auto value = Stored(pc, field.name);
    ASSERT_TRUE(value) << field.name;
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ)) << field.name;
    EXPECT_EQ(value->data.size(), field.length) << field.name;
    EXPECT_EQ(value->text(), field.defaultText) << field.name;
  }
  EXPECT_FALSE(Stored(pc, "WarningText"));  // never changed in its dialog: not written
  EXPECT_EQ(pc.registry().valueNames(HKEY_LOCAL_MACHINE, SettingsKey).size(), 16u);
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(SettingsStore, SaveOrderAndKeyCreation) {
  Desktop pc;
  auto app = pc.start("/z");
  Save(app);
  std::vector<std::string> written;
  for (const auto& call : pc.log()) {
    if (call.function == "RegSetValueExA") written.push_back(call.args[1]);
    if (call.function == "RegCreateKeyExA") {
      EXPECT_EQ(call.args[1], SettingsKey);
      EXPECT_EQ(call.args[3], "REG_SZ");  // the class string
      EXPECT_EQ(call.args[5], "0x20006"); // KEY_WRITE
    }
  }
  EXPECT_EQ(written, (std::vector<std::string>{
                         "ClickFlag", "ConfirmFlag", "TimerFlag", "TimerValue", "AtFlag",
                         "AtValue", "WarnFlag", "WarnValue", "HotkeyFlag", "HotKey", "ExitType",
                         "RunBeforeExit", "ProgramsToRun", "ForceFlag", "EjectFlag", "BlockFlag"}));
}

TEST(SettingsStore, RoundTripThroughAFreshStart) {
  Desktop pc;
  auto first = pc.start("/z /e:d /f:f /f:e /f:b /f:c /f:d /h:m");
  Settings& s = RecordOf(first);
  s.TimerFlag = 1;
  std::strcpy(s.TimerValue, "600");
  std::strcpy(s.AtValue, "071500");
  std::strcpy(s.WarnValue, "45");
  s.RunBeforeExit = 1;
  std::strcpy(s.ProgramSlots[0], "C:\\TOOLS\\BACKUP.EXE /q");
  std::strcpy(s.ProgramSlots[2], "C:\\MY DOCUMENTS\\NOTES.TXT");
  std::strcpy(s.WarningText, "Going home");
  s.WarningTextChanged = 1;
  ASSERT_EQ(Save(first), 1);
  EXPECT_EQ(Stored(pc, "ProgramsToRun")->text(),
            "C:\\TOOLS\\BACKUP.EXE /q;C:\\MY DOCUMENTS\\NOTES.TXT;");
  EXPECT_EQ(Stored(pc, "WarningText")->data.size(), 100u);

  auto second = pc.start("");
  Settings& t = RecordOf(second);
  EXPECT_EQ(t.ExitType, 50);
  EXPECT_EQ(t.ForceFlag, 1);
  EXPECT_EQ(t.EjectFlag, 1);
  EXPECT_EQ(t.BlockFlag, 1);
  EXPECT_EQ(t.ConfirmFlag, 1);
  EXPECT_EQ(t.ClickFlag, 0);
  EXPECT_EQ(t.HotkeyFlag, 1);
  EXPECT_STREQ(t.HotKey, "M");
  EXPECT_EQ(t.TimerFlag, 1);
  EXPECT_STREQ(t.TimerValue, "600");
  EXPECT_EQ(t.TimeoutSeconds, 600u);
  EXPECT_STREQ(t.AtValue, "071500");
  EXPECT_STREQ(t.WarnValue, "45");
  EXPECT_EQ(t.RunBeforeExit, 1);
  EXPECT_STREQ(t.ProgramSlots[0], "C:\\TOOLS\\BACKUP.EXE /q");
  EXPECT_STREQ(t.ProgramSlots[1], "C:\\MY DOCUMENTS\\NOTES.TXT");  // compacted
  EXPECT_STREQ(t.ProgramSlots[2], "");
  EXPECT_STREQ(t.WarningText, "Going home");
  EXPECT_EQ(t.HideIconFlag, 0);  // session fields are never stored
}

TEST(SettingsStore, NumbersAreReadByTheDecimalRule) {
  const std::pair<const char*, LONG> cases[] = {
      {" 20", 20}, {"2x", 2}, {"abc", 0}, {"15", 15}, {"+30", 30}, {"-40", -40}, {"\t 7", 7},
      {"", 0},
  };
  for (auto [text, expected] : cases) {
    Desktop pc;
    Store(pc, "ExitType", text);
    auto app = pc.start("");
    EXPECT_EQ(RecordOf(app).ExitType, expected) << '"' << text << '"';
  }
}

TEST(SettingsStore, AFlagOfTwoCountsAsOnAndIsStoredAsIs) {
  Desktop pc;
  Store(pc, "ConfirmFlag", "2");
  auto app = pc.start("");
  EXPECT_EQ(RecordOf(app).ConfirmFlag, 2);
  Save(app);
  EXPECT_EQ(Stored(pc, "ConfirmFlag")->text(), "2");
}

TEST(SettingsStore, ValuesThatCannotBeReadLeaveTheirFields) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<std::uint8_t> data;
    const char* field;  // expected text of TimerValue / HotKey, or null for ExitType checks
    LONG exitType;
  } cases[] = {
      {"ExitType", REG_SZ, Bytes(std::string("2000000") + '\0'), nullptr, 10},  // 8 bytes: ignored
      {"ExitType", REG_SZ, Bytes("20"), nullptr, 20},                          // no NUL: read to the end
      {"ExitType", REG_SZ, Bytes("9999999"), nullptr, 9999999},                 // 7 bytes, no NUL
      {"ExitType", REG_DWORD, {20, 0, 0, 0}, nullptr, 0},                       // another type: bytes as text
      {"ExitType", REG_BINARY, {}, nullptr, 0},                                 // empty data reads as 0
      {"TimerValue", REG_SZ, Bytes("1234567"), "123456", 10},                   // no NUL: cut at the field
      {"TimerValue", REG_SZ, Bytes(std::string("12345678")), "30", 10},         // too long: ignored
      {"HotKey", REG_SZ, Bytes(std::string("QZ") + '\0'), "Q", 10},             // one letter kept
  };
  for (const Case& c : cases) {
    Desktop pc;
    pc.registry().set(HKEY_LOCAL_MACHINE, SettingsKey, c.name, c.type, c.data);
    auto app = pc.start("");
    Settings& s = RecordOf(app);
    EXPECT_EQ(s.ExitType, c.exitType) << c.name;
    if (c.field != nullptr) {
      const char* text = std::string(c.name) == "HotKey" ? s.HotKey : s.TimerValue;
      EXPECT_STREQ(text, c.field) << c.name;
    }
    EXPECT_EQ(pc.registry().openHandles(), 0);
  }
}

TEST(SettingsStore, LongTextsWithoutANulStayInsideTheirFields) {
  Desktop pc;
  pc.registry().set(HKEY_LOCAL_MACHINE, SettingsKey, "RunBeforeExit", REG_SZ, Bytes("1"));
  pc.registry().set(HKEY_LOCAL_MACHINE, SettingsKey, "ProgramsToRun", REG_SZ,
                    Bytes(std::string(300, 'p') + ";" + std::string(723, 'q')));
  pc.registry().set(HKEY_LOCAL_MACHINE, SettingsKey, "WarningText", REG_SZ,
                    Bytes(std::string(100, 'w')));
  auto app = pc.start("");
  Settings& s = RecordOf(app);
  EXPECT_EQ(strnlen(s.ProgramsToRun, sizeof s.ProgramsToRun), 1023u);
  EXPECT_EQ(strnlen(s.WarningText, sizeof s.WarningText), 99u);
  EXPECT_EQ(std::string(s.ProgramSlots[0]), std::string(259, 'p'));  // cut at the slot
  EXPECT_EQ(strnlen(s.ProgramSlots[1], 260), 259u);
}

TEST(SettingsStore, AMissingKeyChangesNothing) {
  Desktop pc;
  pc.registry().createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora");
  auto app = pc.start("");
  Settings& s = RecordOf(app);
  EXPECT_EQ(s.ExitType, 10);
  EXPECT_STREQ(s.ProgramSlots[0], "");
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(SettingsStore, AnAbortedTimedExitIsNotStoredAsArmed) {
  Desktop pc;
  auto app = pc.start("/z");
  Settings& s = RecordOf(app);
  s.AtFlag = 1;
  s.WarnFlag = 1;
  s.TimerFlag = 1;
  s.TimerAborted = 1;
  Save(app);
  EXPECT_EQ(Stored(pc, "AtFlag")->text(), "0");
  EXPECT_EQ(Stored(pc, "WarnFlag")->text(), "0");
  EXPECT_EQ(Stored(pc, "TimerFlag")->text(), "1");
  EXPECT_EQ(s.AtFlag, 1);  // the record itself is unchanged
  s.TimerAborted = 0;
  Save(app);
  EXPECT_EQ(Stored(pc, "AtFlag")->text(), "1");
}

TEST(SettingsStore, WarningTextIsWrittenOnlyWhenChanged) {
  Desktop pc;
  Store(pc, "WarningText", "stored earlier");
  auto app = pc.start("");
  Settings& s = RecordOf(app);
  std::strcpy(s.WarningText, "generated");
  Save(app);
  EXPECT_EQ(Stored(pc, "WarningText")->text(), "stored earlier");
  s.WarningTextChanged = 1;
  Save(app);
  EXPECT_EQ(Stored(pc, "WarningText")->text(), "generated");
}

TEST(SettingsStore, ProgramListWithoutRunBeforeExitIsLoadedButNotSplit) {
  Desktop pc;
  Store(pc, "RunBeforeExit", "0");
  Store(pc, "ProgramsToRun", "A.EXE;B.EXE;");
  auto app = pc.start("");
  Settings& s = RecordOf(app);
  EXPECT_STREQ(s.ProgramsToRun, "A.EXE;B.EXE;");
  EXPECT_STREQ(s.ProgramSlots[0], "");
  Save(app);
  auto stored = Stored(pc, "ProgramsToRun");
  EXPECT_EQ(stored->text(), "");
  EXPECT_EQ(stored->data.size(), 1024u);
}

TEST(SettingsStore, StoredListSplitsIntoFourSlots) {
  const struct {
    const char* stored;
    std::vector<std::string> slots;
  } cases[] = {
      {";;a;;b;", {"a", "b", "", ""}},
      {"a;b;c;d;e;", {"a", "b", "c", "d"}},
      {"one", {"one", "", "", ""}},
      {";;;", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    Desktop pc;
    Store(pc, "RunBeforeExit", "1");
    Store(pc, "ProgramsToRun", c.stored);
    auto app = pc.start("");
    Settings& s = RecordOf(app);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.ProgramSlots[k], c.slots[k]) << c.stored << " " << k;
  }
}

TEST(SettingsStore, FailuresMakeTheResultZeroWithoutStoppingTheSave) {
  Desktop pc;
  auto app = pc.start("/z");
  pc.faults().fail("RegCreateKeyExA").times(1);
  EXPECT_EQ(Save(app), 0);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, SettingsKey));

  pc.faults().fail("RegSetValueExA").times(1).onlyFor("BlockFlag");  // the last write
  EXPECT_EQ(Save(app), 0);
  EXPECT_TRUE(Stored(pc, "ForceFlag"));
  EXPECT_FALSE(Stored(pc, "BlockFlag"));
  pc.faults().fail("RegSetValueExA").times(1).onlyFor("ClickFlag");  // the first
  EXPECT_EQ(Save(app), 0);
  EXPECT_TRUE(Stored(pc, "BlockFlag"));
  EXPECT_EQ(Save(app), 1);
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(SettingsStore, DeleteRemovesOnlyTheKeyAndAFreshStartHasTheDefaults) {
  Desktop pc;
  auto app = pc.start("/e:b /f:c");
  EXPECT_EQ(Delete(app), 0);  // nothing stored yet
  Save(app);
  EXPECT_EQ(Delete(app), 1);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, SettingsKey));
  EXPECT_TRUE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora"));
  EXPECT_EQ(RecordOf(app).ExitType, 20);  // memory is untouched
  auto fresh = pc.start("");
  EXPECT_EQ(RecordOf(fresh).ExitType, 10);
  EXPECT_EQ(RecordOf(fresh).ConfirmFlag, 0);
  EXPECT_EQ(pc.registry().openHandles(), 0);
}
