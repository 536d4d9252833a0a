// The stored settings: what is read at start-up, what a save writes (types, lengths, order), delete.
#include <cstring>

#include "haltix_test.h"
#include "resource.h"

using namespace haltix_test;
using winsim::App;
using winsim::Desktop;

namespace {

// The dialog that the tray menu's item opens, as a user opens it.
HWND OpenFromMenu(Desktop& pc, const App& app, const std::string& item, int templateId) {
  pc.tray().rightClick(app);
  pc.user().pick(item);
  HWND dialog = pc.dialogs().find(templateId);
  EXPECT_NE(dialog, nullptr) << "no dialog after " << item << "\n" << pc.screen();
  return dialog;
}

// The Registry dialog's settings choice (Save or Delete) and OK, as a user does: 1 when the box
// that follows reports the change made, 0 when it reports the failure (the dialog then stays open
// and is cancelled), -1 when neither came.
int ChangeInRegistryDialog(Desktop& pc, const App& app, int choice) {
  HWND dialog = OpenFromMenu(pc, app, "C&hange Settings...", DLG_REGISTRY);
  if (dialog == nullptr) return -1;
  pc.user().click(dialog, choice);
  pc.user().press("OK");
  auto box = pc.openBox();
  EXPECT_TRUE(box) << "no box after OK\n" << pc.screen();
  if (!box) return -1;
  const int result = box->text == "Registry settings changed"             ? 1
                     : box->text == "Could not change registry settings" ? 0
                                                                          : -1;
  EXPECT_NE(result, -1) << box->text;
  pc.user().answer(IDOK);
  const bool stillOpen = pc.dialogs().find(DLG_REGISTRY) != nullptr;
  EXPECT_EQ(stillOpen, result == 0) << "the dialog stays open exactly when the change failed";
  if (stillOpen) pc.user().press("Cancel");
  return result;
}

std::string TipOf(Desktop& pc, const App& app) {
  auto icon = pc.tray().iconOf(app);
  return icon ? icon->tip : "(no icon)";
}

int Save(Desktop& pc, const App& app) { return ChangeInRegistryDialog(pc, app, IDC_REGISTRY_SAVE); }
int Delete(Desktop& pc, const App& app) {
  return ChangeInRegistryDialog(pc, app, IDC_REGISTRY_DELETE);
}

// Types `text` into the countdown text dialog, reached as the user reaches it: Timed Exit Options,
// timeout mode and the warning ticked (which enables "Countdown Text"); then OK there and Cancel in
// the options dialog, which keeps the text. Returns what the text dialog showed on opening.
std::string EnterWarningText(Desktop& pc, const App& app, const std::string& text) {
  HWND options = OpenFromMenu(pc, app, "&Timed Exit...", DLG_TIMEDEXIT);
  if (options == nullptr) return "(no options dialog)";
  pc.user().click(options, IDC_TIMED_TIMEOUT_MODE);
  pc.user().click(options, IDC_TIMED_WARN);
  pc.user().click(options, IDC_TIMED_WARNING_TEXT);
  HWND dialog = pc.dialogs().find(DLG_WARNINGTEXT);
  EXPECT_NE(dialog, nullptr) << pc.screen();
  if (dialog == nullptr) return "(no text dialog)";
  std::string shown = pc.dialogs().text(dialog, IDC_WARNINGTEXT_EDIT);
  pc.user().fill(dialog, IDC_WARNINGTEXT_EDIT, text);
  pc.user().press("OK");
  pc.user().press("Cancel");
  EXPECT_TRUE(pc.dialogs().open().empty()) << pc.screen();
  return shown;
}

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
  EXPECT_EQ(Save(pc, app), 1);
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
  Save(pc, app);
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

TEST(SettingsStore, LoadReadsTheShortValuesThenTheLongTexts) {
  Desktop pc;
  pc.registry().createKey(HKEY_LOCAL_MACHINE, SettingsKey);
  pc.start("");
  std::vector<std::string> read;
  for (const auto& call : pc.log()) {
    if (call.function == "RegQueryValueExA") read.push_back(call.args[1]);
  }
  EXPECT_EQ(read, (std::vector<std::string>{
                      "ForceFlag", "ClickFlag", "ConfirmFlag", "EjectFlag", "ExitType", "TimerFlag",
                      "TimerValue", "AtFlag", "AtValue", "WarnFlag", "WarnValue", "BlockFlag",
                      "HotkeyFlag", "HotKey", "RunBeforeExit", "ProgramsToRun", "WarningText"}));
}

TEST(SettingsStore, RoundTripThroughAFreshStart) {
  Desktop pc;
  auto first = pc.start("/z /e:d /f:f /f:e /f:b /f:c /f:d /h:m");
  // Timed Exit Options: a clock time that the zero warning makes OK refuse (what OK read stays),
  // then timeout mode with a warning and its countdown text.
  HWND options = OpenFromMenu(pc, first, "&Timed Exit...", DLG_TIMEDEXIT);
  ASSERT_NE(options, nullptr);
  pc.user().click(options, IDC_TIMED_AT_MODE);
  pc.user().fill(options, IDC_TIMED_AT, "071500");
  pc.user().click(options, IDC_TIMED_WARN);
  pc.user().fill(options, IDC_TIMED_WARN_SECONDS, "0");
  pc.user().press("OK");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Invalid time");
  pc.user().answer(IDOK);
  pc.user().click(options, IDC_TIMED_TIMEOUT_MODE);
  pc.user().fill(options, IDC_TIMED_TIMEOUT, "600");
  pc.user().fill(options, IDC_TIMED_WARN_SECONDS, "45");
  pc.user().click(options, IDC_TIMED_WARNING_TEXT);
  HWND text = pc.dialogs().find(DLG_WARNINGTEXT);
  ASSERT_NE(text, nullptr);
  pc.user().fill(text, IDC_WARNINGTEXT_EDIT, "Going home");
  pc.user().press("OK");
  pc.user().press("OK");
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), nullptr);
  // Opened again, the warning switched off: its seconds stay as they were last accepted.
  options = OpenFromMenu(pc, first, "&Timed Exit...", DLG_TIMEDEXIT);
  ASSERT_NE(options, nullptr);
  pc.user().click(options, IDC_TIMED_WARN);
  pc.user().press("OK");
  EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), nullptr);
  // Run before exit: the switch on, the first and the third entry.
  HWND programs = OpenFromMenu(pc, first, "Ru&n before Exit...", DLG_RUNBEFORE);
  ASSERT_NE(programs, nullptr);
  pc.user().click(programs, IDC_RUNBEFORE_ON);
  pc.user().fill(programs, IDC_RUNBEFORE_EDIT1, "C:\\TOOLS\\BACKUP.EXE /q");
  pc.user().fill(programs, IDC_RUNBEFORE_EDIT3, "C:\\MY DOCUMENTS\\NOTES.TXT");
  pc.user().press("OK");
  ASSERT_EQ(Save(pc, first), 1);
  EXPECT_EQ(Stored(pc, "TimerFlag")->text(), "1");
  EXPECT_EQ(Stored(pc, "AtFlag")->text(), "0");
  EXPECT_EQ(Stored(pc, "WarnFlag")->text(), "0");
  EXPECT_EQ(Stored(pc, "ProgramsToRun")->text(),
            "C:\\TOOLS\\BACKUP.EXE /q;C:\\MY DOCUMENTS\\NOTES.TXT;");
  EXPECT_EQ(Stored(pc, "WarningText")->data.size(), 100u);

  // A fresh start, once the first copy has ended and released its hotkey, shows it all again.
  pc.post(first.windows()[0], WM_CLOSE);
  ASSERT_TRUE(first.ended());
  auto second = pc.start("");
  ASSERT_TRUE(pc.tray().iconOf(second));  // session fields are never stored: the icon shows
  EXPECT_EQ(TipOf(pc, second), "Exit to DOS");
  EXPECT_EQ(MarkedItems(pc, second),
            (std::vector<std::string>{"Exit to &DOS", "Block Shutd&own", "&Confirm Exit",
                                      "Eject Removable &Media", "&Force Exit"}));  // no single click
  ASSERT_EQ(pc.hotkeys().size(), 1u);
  EXPECT_EQ(pc.hotkeys()[0].key, static_cast<UINT>('M'));
  auto shown = ProgramsShownBy(pc, second);
  EXPECT_TRUE(shown.on);
  EXPECT_EQ(shown.entries,
            (std::vector<std::string>{"C:\\TOOLS\\BACKUP.EXE /q", "C:\\MY DOCUMENTS\\NOTES.TXT", "",
                                      ""}));  // compacted
  EXPECT_EQ(EnterWarningText(pc, second, "Going home"), "Going home");
  // The texts that nothing shows as typed, as the second copy stores them again.
  auto saved = SavedSettings(pc, second);
  EXPECT_EQ(saved["TimerFlag"], "1");
  EXPECT_EQ(saved["TimerValue"], "600");
  EXPECT_EQ(saved["AtValue"], "071500");
  EXPECT_EQ(saved["WarnValue"], "45");
  pc.tray().doubleClick(second);  // timeout mode, on a double click: it arms the stored 600 s
  EXPECT_EQ(TipOf(pc, second), "Timed Exit");
  EXPECT_EQ(TimersSet(pc).back(), "600000");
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
    EXPECT_EQ(SavedSettings(pc, app)["ExitType"], std::to_string(expected)) << '"' << text << '"';
  }
}

TEST(SettingsStore, AFlagOfTwoCountsAsOnAndIsStoredAsIs) {
  Desktop pc;
  Store(pc, "ConfirmFlag", "2");
  auto app = pc.start("");
  EXPECT_TRUE(Marked(pc, app, "&Confirm Exit"));
  Save(pc, app);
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
    EXPECT_EQ(pc.registry().openHandles(), 0);
    // What was read, as a save stores it again.
    auto saved = SavedSettings(pc, app);
    if (c.exitType > 999999) {
      // Read from the record: a save writes six digits of it, and a type outside the nine shows
      // nowhere else.
      EXPECT_EQ(RecordOf(app).ExitType, c.exitType) << c.name;
    } else {
      EXPECT_EQ(saved["ExitType"], std::to_string(c.exitType)) << c.name;
    }
    if (c.field != nullptr) {
      EXPECT_EQ(saved[c.name], c.field) << c.name;
    }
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
  // Read from the record: the list as loaded shows nowhere (the dialog shows its slots, a save
  // stores the slots joined again).
  Settings& s = RecordOf(app);
  EXPECT_EQ(strnlen(s.ProgramsToRun, sizeof s.ProgramsToRun), 1023u);
  auto programs = ProgramsShownBy(pc, app);
  EXPECT_EQ(programs.entries[0], std::string(259, 'p'));  // cut at the slot
  EXPECT_EQ(programs.entries[1], std::string(259, 'q'));
  EXPECT_EQ(EnterWarningText(pc, app, "x"), std::string(99, 'w'));
}

TEST(SettingsStore, AMissingKeyChangesNothing) {
  Desktop pc;
  pc.registry().createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora");
  auto app = pc.start("");
  EXPECT_EQ(pc.registry().openHandles(), 0);
  EXPECT_EQ(TipOf(pc, app), "Shutdown");
  EXPECT_EQ(ProgramsShownBy(pc, app).entries, (std::vector<std::string>{"", "", "", ""}));
}

// After the user aborted a timed exit with a tray click, and until one is armed again, a save
// stores the clock mode and the warning as off; the timeout mode is stored as it is. (Both modes
// on at once is a state that no user reaches: the command line and the options dialog refuse it.)
TEST(SettingsStore, AnAbortedTimedExitIsNotStoredAsArmed) {
  const struct {
    const char* line;
    bool armedAtStart;  // a clock time is armed at start, a timeout by a tray click
    const char* timerFlag;
    const char* atFlag;
  } cases[] = {
      {"/z /a:110000 /w:10 /h:k", true, "0", "1"},
      {"/z /t:600 /w:10 /h:k", false, "1", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Desktop pc;
    pc.clock().setLocalTime(10, 0, 0);
    auto app = pc.start(c.line);
    if (!c.armedAtStart) pc.tray().click(app);
    ASSERT_EQ(TipOf(pc, app), "Timed Exit");
    pc.tray().click(app);  // the user aborts it
    ASSERT_EQ(TipOf(pc, app), "Shutdown");
    ASSERT_EQ(Save(pc, app), 1);
    EXPECT_EQ(Stored(pc, "AtFlag")->text(), "0");
    EXPECT_EQ(Stored(pc, "WarnFlag")->text(), "0");
    EXPECT_EQ(Stored(pc, "TimerFlag")->text(), c.timerFlag);
    // The flags themselves are unchanged: the save after the next arming stores them as they are.
    pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');  // armed again: no longer aborted
    ASSERT_EQ(TipOf(pc, app), "Timed Exit");
    ASSERT_EQ(Save(pc, app), 1);
    EXPECT_EQ(Stored(pc, "AtFlag")->text(), c.atFlag);
    EXPECT_EQ(Stored(pc, "WarnFlag")->text(), "1");
    EXPECT_EQ(Stored(pc, "TimerFlag")->text(), c.timerFlag);
  }
}

TEST(SettingsStore, WarningTextIsWrittenOnlyWhenChanged) {
  Desktop pc;
  Store(pc, "WarningText", "stored earlier");
  auto app = pc.start("");
  EXPECT_EQ(EnterWarningText(pc, app, "changed once"), "stored earlier");
  // OK again without a change: the text in memory differs from the stored one, but this last OK
  // changed nothing, so a save leaves the stored text.
  EXPECT_EQ(EnterWarningText(pc, app, "changed once"), "changed once");
  ASSERT_EQ(Save(pc, app), 1);
  EXPECT_EQ(Stored(pc, "WarningText")->text(), "stored earlier");
  EnterWarningText(pc, app, "Going home");
  ASSERT_EQ(Save(pc, app), 1);
  EXPECT_EQ(Stored(pc, "WarningText")->text(), "Going home");
}

TEST(SettingsStore, ProgramListWithoutRunBeforeExitIsLoadedButNotSplit) {
  Desktop pc;
  Store(pc, "RunBeforeExit", "0");
  Store(pc, "ProgramsToRun", "A.EXE;B.EXE;");
  auto app = pc.start("");
  // Read from the record: the list as loaded shows nowhere but in its slots, which stay empty.
  EXPECT_STREQ(RecordOf(app).ProgramsToRun, "A.EXE;B.EXE;");
  auto programs = ProgramsShownBy(pc, app);
  EXPECT_FALSE(programs.on);
  EXPECT_EQ(programs.entries, (std::vector<std::string>{"", "", "", ""}));
  Save(pc, app);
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
    EXPECT_EQ(ProgramsShownBy(pc, app).entries, c.slots) << c.stored;
  }
}

TEST(SettingsStore, FailuresMakeTheResultZeroWithoutStoppingTheSave) {
  Desktop pc;
  auto app = pc.start("/z");
  pc.faults().fail("RegCreateKeyExA").times(1);
  EXPECT_EQ(Save(pc, app), 0);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, SettingsKey));

  pc.faults().fail("RegSetValueExA").times(1).onlyFor("BlockFlag");  // the last write
  EXPECT_EQ(Save(pc, app), 0);
  EXPECT_TRUE(Stored(pc, "ForceFlag"));
  EXPECT_FALSE(Stored(pc, "BlockFlag"));
  pc.faults().fail("RegSetValueExA").times(1).onlyFor("ClickFlag");  // the first
  EXPECT_EQ(Save(pc, app), 0);
  EXPECT_TRUE(Stored(pc, "BlockFlag"));
  EXPECT_EQ(Save(pc, app), 1);
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(SettingsStore, DeleteRemovesOnlyTheKeyAndAFreshStartHasTheDefaults) {
  Desktop pc;
  auto app = pc.start("/e:b /f:c");
  EXPECT_EQ(Delete(pc, app), 0);  // nothing stored yet
  ASSERT_EQ(Save(pc, app), 1);
  EXPECT_EQ(Delete(pc, app), 1);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, SettingsKey));
  EXPECT_TRUE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora"));
  EXPECT_EQ(TipOf(pc, app), "Reboot");  // memory is untouched
  EXPECT_TRUE(Marked(pc, app, "&Confirm Exit"));
  auto fresh = pc.start("");
  EXPECT_EQ(TipOf(pc, fresh), "Shutdown");
  EXPECT_FALSE(Marked(pc, fresh, "&Confirm Exit"));
  EXPECT_EQ(pc.registry().openHandles(), 0);
}
