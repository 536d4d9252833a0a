// The Timed Exit Options dialog and the countdown text dialog, driven as a user does: what each
// choice shows, what OK accepts or refuses, and what the timed exit then does.
#include <cstddef>
#include <string>
#include <vector>

#include "haltix_test.h"
#include "resource.h"

using namespace haltix_test;
using namespace std::chrono_literals;
using winsim::App;
using winsim::Desktop;

namespace {

constexpr UINT HotkeyModifiers = MOD_ALT | MOD_CONTROL;

// The options dialog, opened from the tray icon's menu.
HWND OpenOptions(Desktop& pc, const App& app) {
  pc.tray().rightClick(app);
  pc.user().pick("&Timed Exit...");
  return pc.dialogs().find(DLG_TIMEDEXIT);
}

void PressHotkey(Desktop& pc) { pc.user().pressHotkey(HotkeyModifiers, 'X'); }

// The delays of every timer the program set, in milliseconds, in order.
std::vector<unsigned long> TimerDelays(Desktop& pc) {
  std::vector<unsigned long> delays;
  for (const std::string& delay : TimersSet(pc)) delays.push_back(std::stoul(delay));
  return delays;
}

std::string TipOf(Desktop& pc, const App& app) { return pc.tray().iconOf(app)->tip; }

// After OK on a clock time of a screensaver copy: "Invalid time", the dialog stays open, and
// nothing is armed.
void ExpectClockTimeRefused(Desktop& pc, const App& app, HWND dialog) {
  auto box = pc.openBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Invalid time");
  pc.user().answer(IDOK);
  EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), dialog);
  EXPECT_EQ(TipOf(pc, app), "Screensaver");
  EXPECT_TRUE(TimerDelays(pc).empty());
}

// "E" for an enabled control, "-" for a disabled one, in the order asked.
std::string Enabled(Desktop& pc, HWND dialog, std::vector<int> ids) {
  std::string marks;
  for (int id : ids) marks += pc.dialogs().control(dialog, id)->enabled ? "E" : "-";
  return marks;
}

bool Ticked(Desktop& pc, HWND dialog, int id) {
  return pc.dialogs().control(dialog, id)->checked == BST_CHECKED;
}

std::string Stored(Desktop& pc, const std::string& name) {
  auto value = pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, name);
  return value ? value->text() : "(none)";
}

// How often a save has written the countdown text, as the registry was asked to.
int WarningTextWrites(const Desktop& pc) {
  int writes = 0;
  for (const auto& call : pc.log()) {
    if (call.function == "RegSetValueExA" && call.args[1] == "WarningText") ++writes;
  }
  return writes;
}

// Replaces what an edit holds with `text`; an empty text deletes what was selected.
void Fill(Desktop& pc, HWND dialog, int id, const std::string& text) {
  pc.user().fill(dialog, id, text);
  if (text.empty()) pc.user().key("delete");
}

// Chooses timeout mode with `timeout`, and the warning with `warning` unless it is null, then OK.
void AcceptTimeout(Desktop& pc, HWND dialog, const char* timeout, const char* warning) {
  pc.user().click(dialog, IDC_TIMED_TIMEOUT_MODE);
  Fill(pc, dialog, IDC_TIMED_TIMEOUT, timeout);
  if (warning != nullptr) {
    pc.user().click(dialog, IDC_TIMED_WARN);
    Fill(pc, dialog, IDC_TIMED_WARN_SECONDS, warning);
  }
  pc.user().press("OK");
}

}  // namespace

TEST(TimedExitDialog, EachChoiceEnablesWhatItNeeds) {
  Desktop pc;
  auto app = pc.start("/z");
  HWND dialog = OpenOptions(pc, app);
  ASSERT_NE(dialog, nullptr);
  const std::vector<int> watched = {IDC_TIMED_TIMEOUT, IDC_TIMED_AT, IDC_TIMED_WARN_SECONDS,
                                    IDC_TIMED_WARN, IDC_TIMED_WARNING_TEXT};
  // Opened with no timed exit: only the warning and its text button are off.
  EXPECT_TRUE(Ticked(pc, dialog, IDC_TIMED_NONE));
  EXPECT_EQ(Enabled(pc, dialog, watched), "EEE--");
  const struct {
    int click;
    const char* enabled;  // 107 108 111 105 215
    const char* timeout;
    const char* at;
    const char* warning;
  } steps[] = {
      {IDC_TIMED_TIMEOUT_MODE, "E-EE-", "30", "", ""},
      {IDC_TIMED_WARN, "E-EEE", "30", "", "10"},
      {IDC_TIMED_AT_MODE, "-EEEE", "", "230000", "10"},
      {IDC_TIMED_WARN, "-E-E-", "", "230000", ""},
      {IDC_TIMED_TIMEOUT_MODE, "E-EE-", "30", "", ""},  // the warning's edit, whether ticked or not
      {IDC_TIMED_NONE, "-----", "", "", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.click);
    pc.user().click(dialog, step.click);
    EXPECT_EQ(Enabled(pc, dialog, watched), step.enabled);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_TIMEOUT), step.timeout);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_AT), step.at);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_WARN_SECONDS), step.warning);
  }
  EXPECT_FALSE(Ticked(pc, dialog, IDC_TIMED_WARN));
  EXPECT_FALSE(Ticked(pc, dialog, IDC_TIMED_TIMEOUT_MODE));
}

TEST(TimedExitDialog, ClickingTheChosenModeAgainShowsTheStoredTimeoutOverWhatWasTyped) {
  Desktop pc;
  auto app = pc.start("/z /t:45");
  HWND dialog = OpenOptions(pc, app);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_TIMEOUT), "45");
  pc.user().fill(dialog, IDC_TIMED_TIMEOUT, "60");
  pc.user().click(dialog, IDC_TIMED_TIMEOUT_MODE);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_TIMEOUT), "45");
}

TEST(TimedExitDialog, TimeoutAndWarningValuesAcceptedOrRefused) {
  const struct {
    const char* timeout;
    const char* warning;  // null: no warning
    bool accepted;
    std::vector<unsigned long> armed;  // the timers the next tray click sets: exit, then warning
  } cases[] = {
      {"30", nullptr, true, {30000}},
      {"0", nullptr, false, {}},
      {"", nullptr, false, {}},
      {"1234567", nullptr, true, {123456000}},  // the first six characters: 123456
      {"12abc", nullptr, true, {12000}},
      {"  +7", nullptr, true, {7000}},
      {"-5", nullptr, false, {}},
      {"999999", nullptr, true, {999999000}},
      {"\xE9\xFC" "12", nullptr, false, {}},  // code page 1252 letters: no leading digits
      {"12\xE9", nullptr, true, {12000}},
      {"999999999999999999999999999999", nullptr, true, {999999000}},  // read within the field
      {"30", "30", true, {30000, 0, 1000}},  // the countdown opens at once and ticks
      {"30", "31", false, {}},
      {"30", "0", false, {}},
      {"30", "", false, {}},
      {"30", "-1", false, {}},  // negative counts as too long
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("timeout '") + c.timeout + "' warning '" +
                 (c.warning ? c.warning : "(none)") + "'");
    Desktop pc;
    auto app = pc.start("/z /h /x:s");
    HWND dialog = OpenOptions(pc, app);
    ASSERT_NE(dialog, nullptr);
    AcceptTimeout(pc, dialog, c.timeout, c.warning);
    if (c.accepted) {
      EXPECT_FALSE(pc.openBox());
      EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), nullptr);
      EXPECT_EQ(TipOf(pc, app), "Screensaver");  // timeout mode arms nothing by itself
      EXPECT_TRUE(TimerDelays(pc).empty());
      pc.tray().click(app);  // the next click arms the timeout
      EXPECT_EQ(TipOf(pc, app), "Timed Exit");
      EXPECT_EQ(TimerDelays(pc), c.armed);
    } else {
      ASSERT_TRUE(pc.openBox());
      EXPECT_EQ(pc.openBox()->text, "Invalid time");
      EXPECT_EQ(pc.openBox()->style, ErrorStyle);
      pc.user().answer(IDOK);
      EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), dialog);  // stays open, as the user left it
      EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_TIMEOUT), c.timeout);
      EXPECT_EQ(TipOf(pc, app), "Screensaver");
      EXPECT_TRUE(TimerDelays(pc).empty());
    }
  }
}

TEST(TimedExitDialog, ARefusedTimeoutStaysAfterCancelSoTheNextClickFiresAtOnce) {
  Desktop pc;
  auto app = pc.start("/z /h /x:s");
  HWND dialog = OpenOptions(pc, app);
  AcceptTimeout(pc, dialog, "0", nullptr);
  pc.user().answer(IDOK);  // "Invalid time"
  pc.user().press("Cancel");
  EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), nullptr);
  pc.tray().click(app);
  EXPECT_EQ(TimerDelays(pc), std::vector<unsigned long>{0});
  pc.clock().advance(0ms);
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_EQ(TipOf(pc, app), "Screensaver");
}

// A negative timeout that the dialog showed and Cancel left in the settings arms an exit that is
// due at once, as a refused 0 does, never a timer of 49 days counting down from 4294967288.
TEST(TimedExitDialog, ANegativeTimeoutLeftInTheSettingsIsDueAtOnce) {
  Desktop pc;
  Store(pc, "TimerFlag", "1");
  Store(pc, "TimerValue", "-8");
  auto app = pc.start("/h /x:s");
  HWND dialog = OpenOptions(pc, app);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_TIMEOUT), "-8");
  pc.user().press("Cancel");
  pc.tray().click(app);
  EXPECT_EQ(TimerDelays(pc), std::vector<unsigned long>{0});
  EXPECT_EQ(pc.dialogs().find("Countdown"), nullptr);
  pc.clock().advance(0ms);
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
}

TEST(TimedExitDialog, AClockTimeArmsAtOnceAndShowsNormalisedNextTime) {
  Desktop pc;
  pc.clock().setLocalTime(23, 0, 0);
  auto app = pc.start("/z /x:s");
  HWND dialog = OpenOptions(pc, app);
  pc.user().click(dialog, IDC_TIMED_AT_MODE);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_AT), "230000");
  pc.user().fill(dialog, IDC_TIMED_AT, "1500");
  pc.user().press("OK");
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(TipOf(pc, app), "Timed Exit");
  EXPECT_EQ(TimerDelays(pc), std::vector<unsigned long>{4500000});  // 00:15:00, 1 h 15 min on
  pc.clock().advance(4500000ms);
  EXPECT_EQ(pc.session().screensaverStarts(), 1);

  dialog = OpenOptions(pc, app);
  EXPECT_TRUE(Ticked(pc, dialog, IDC_TIMED_AT_MODE));
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_AT), "001500");
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_TIMEOUT), "");
}

TEST(TimedExitDialog, ClockTimesShowNormalisedAlsoWhenInvalid) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"240000", "000000"}, {"236000", "236000"}, {"1500", "001500"}, {"-5", "239995"}};
  for (const auto& c : cases) {
    Desktop pc;
    Store(pc, "AtValue", c.stored);
    auto app = pc.start("");
    HWND dialog = OpenOptions(pc, app);
    pc.user().click(dialog, IDC_TIMED_AT_MODE);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_AT), c.shown) << c.stored;
  }
}

TEST(TimedExitDialog, AnInvalidClockTimeIsRefused) {
  Desktop pc;
  auto app = pc.start("/z /x:s");
  HWND dialog = OpenOptions(pc, app);
  pc.user().click(dialog, IDC_TIMED_AT_MODE);
  pc.user().fill(dialog, IDC_TIMED_AT, "236000");
  pc.user().press("OK");
  ExpectClockTimeRefused(pc, app, dialog);
}

// The clock time field takes hh:mm and hh:mm:ss beside hhmmss; the next opening shows the time
// as it is stored, hhmmss. Anything else is refused and arms nothing.
TEST(TimedExitDialog, ClockTimesWithColons) {
  const struct {
    const char* typed;
    unsigned long delayMs;  // 0: refused
    const char* shownNext;
  } cases[] = {
      {"22:31", 3600000, "223100"},
      {"22:31:14", 3614000, "223114"},
      {"9:30", 43140000, "093000"},
      {"22:3", 0, ""},
      {"22:60", 0, ""},
      {"22:31:14x", 0, ""},
      {"12abc", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Desktop pc;
    pc.clock().setLocalTime(21, 31, 0);
    auto app = pc.start("/z /x:s");
    HWND dialog = OpenOptions(pc, app);
    pc.user().click(dialog, IDC_TIMED_AT_MODE);
    pc.user().fill(dialog, IDC_TIMED_AT, c.typed);
    if (c.typed[0] == '\0') pc.user().key("delete");  // the field emptied
    pc.user().press("OK");
    if (c.delayMs == 0) {
      ExpectClockTimeRefused(pc, app, dialog);
      continue;
    }
    EXPECT_FALSE(pc.openBox());
    EXPECT_EQ(TipOf(pc, app), "Timed Exit");
    EXPECT_EQ(TimerDelays(pc), std::vector<unsigned long>{c.delayMs});
    pc.tray().click(app);  // the user aborts it, then looks again
    dialog = OpenOptions(pc, app);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_AT), c.shownNext);
  }
}

TEST(TimedExitDialog, AWarningLongerThanTheTimeLeftGivesBothBoxesAndArmsNothing) {
  Desktop pc;
  pc.clock().setLocalTime(12, 0, 0);
  auto app = pc.start("/z /x:s");
  HWND dialog = OpenOptions(pc, app);
  pc.user().click(dialog, IDC_TIMED_AT_MODE);
  pc.user().fill(dialog, IDC_TIMED_AT, "120030");
  pc.user().click(dialog, IDC_TIMED_WARN);
  pc.user().fill(dialog, IDC_TIMED_WARN_SECONDS, "60");
  pc.user().press("OK");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Warning time is bigger than timeout");
  pc.user().answer(IDOK);
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Invalid time");
  pc.user().answer(IDOK);
  EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), dialog);
  EXPECT_EQ(TipOf(pc, app), "Screensaver");
  pc.clock().advance(60s);
  EXPECT_EQ(pc.session().screensaverStarts(), 0);  // the exit timer armed on the way was killed
}

TEST(TimedExitDialog, OkWhileTheHotkeyArmedATimedExitReadsNothing) {
  const struct {
    int choice;
    const char* tipAfter;
    int firesAt30s;
  } cases[] = {
      {IDC_TIMED_TIMEOUT_MODE, "Timed Exit", 1},  // stays armed as the hotkey armed it
      {IDC_TIMED_NONE, "Screensaver", 0},         // "No timed exit" stops it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Desktop pc;
    auto app = pc.start("/z /h /x:s /t:30");
    HWND dialog = OpenOptions(pc, app);
    PressHotkey(pc);  // the dialog's loop serves the hotkey
    EXPECT_EQ(TipOf(pc, app), "Timed Exit");
    pc.user().click(dialog, c.choice);
    if (c.choice == IDC_TIMED_TIMEOUT_MODE) pc.user().fill(dialog, IDC_TIMED_TIMEOUT, "0");
    pc.user().press("OK");
    EXPECT_FALSE(pc.openBox());  // "0" was not read
    EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), nullptr);
    pc.clock().advance(0ms);
    EXPECT_EQ(TipOf(pc, app), c.tipAfter);
    pc.clock().advance(30s);
    EXPECT_EQ(pc.session().screensaverStarts(), c.firesAt30s);
  }
}

TEST(TimedExitDialog, AnArmedExitFiresWhileTheDialogIsOpen) {
  Desktop pc;
  auto app = pc.start("/z /h /x:s /t:5 /w:3");
  HWND dialog = OpenOptions(pc, app);
  ASSERT_NE(dialog, nullptr);
  PressHotkey(pc);  // armed while the dialog is up: its loop serves the hotkey and the timers
  pc.clock().advance(2s);
  HWND countdown = pc.dialogs().find("Countdown");
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:03");
  EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), dialog);  // under the countdown, still open
  pc.clock().advance(3s);
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_EQ(pc.dialogs().find("Countdown"), nullptr);
  EXPECT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), dialog);
  EXPECT_FALSE(app.ended());
}

TEST(TimedExitDialog, StoredNegativeValuesAreShownSignedWithinTheirField) {
  Desktop pc;
  Store(pc, "TimerFlag", "1");
  Store(pc, "TimerValue", "-99999");
  Store(pc, "WarnFlag", "1");
  Store(pc, "WarnValue", "-1");
  auto app = pc.start("");
  // The dialog formats each number in a text of the stored values' width, on its own stack: a
  // write past it is a stack overflow, which AddressSanitizer (the host tests' build) reports.
  HWND dialog = OpenOptions(pc, app);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_TIMEOUT), "-99999");
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_TIMED_WARN_SECONDS), "-1");
  pc.user().press("OK");  // shown as it is stored, it is refused as it is
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Invalid time");
  pc.user().answer(IDOK);
  pc.user().press("Cancel");
  // The program goes on as before: the exit type chosen next shows its icon.
  pc.user().typeChar(app, 'B');
  EXPECT_EQ(pc.tray().iconOf(app)->icon, "Icon_2");
}

// --- The countdown text ---

namespace {

// "Countdown Text" of the options dialog `options`.
HWND OpenTextDialog(Desktop& pc, HWND options) {
  pc.user().click(options, IDC_TIMED_WARNING_TEXT);
  return pc.dialogs().find(DLG_WARNINGTEXT);
}

// Options with a 10 s timeout and a 5 s warning, opened for the text.
HWND OptionsWithWarning(Desktop& pc, const App& app) {
  HWND options = OpenOptions(pc, app);
  pc.user().click(options, IDC_TIMED_TIMEOUT_MODE);
  pc.user().fill(options, IDC_TIMED_TIMEOUT, "10");
  pc.user().click(options, IDC_TIMED_WARN);
  pc.user().fill(options, IDC_TIMED_WARN_SECONDS, "5");
  return options;
}

// The text the countdown shows once a tray click armed the exit and the warning came.
std::string CountdownText(Desktop& pc, const App& app) {
  pc.tray().click(app);
  pc.clock().advance(5s);
  HWND countdown = pc.dialogs().find("Countdown");
  if (countdown == nullptr) return "(no countdown)";
  std::string text = pc.dialogs().text(countdown, IDC_COUNTDOWN_TEXT);
  pc.user().press("Abort");
  return text;
}

}  // namespace

TEST(WarningTextDialog, GeneratedForTheExitTypeAndKeptByCancel) {
  Desktop pc;
  auto app = pc.start("/z /h /e:b");
  HWND options = OptionsWithWarning(pc, app);
  HWND text = OpenTextDialog(pc, options);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(pc.window(text)->owner, options);
  EXPECT_EQ(pc.dialogs().text(text, IDC_WARNINGTEXT_EDIT), "Counting down to reboot");
  pc.user().press("Cancel");
  pc.user().press("OK");
  EXPECT_EQ(CountdownText(pc, app), "Counting down to reboot");
  SavedSettings(pc, app);  // a text the user did not change is not saved
  EXPECT_EQ(Stored(pc, "WarningText"), "(none)");
}

TEST(WarningTextDialog, AGeneratedTextFollowsTheExitTypeTheUsersOwnDoesNot) {
  Desktop pc;
  auto app = pc.start("/z /h /e:b");
  HWND options = OptionsWithWarning(pc, app);
  OpenTextDialog(pc, options);
  pc.user().press("OK");  // unchanged: still generated
  pc.user().press("OK");
  SavedSettings(pc, app);  // a generated text is not saved
  EXPECT_EQ(Stored(pc, "WarningText"), "(none)");
  pc.user().typeChar(app, 'U');  // Shutdown
  options = OpenOptions(pc, app);
  HWND text = OpenTextDialog(pc, options);
  EXPECT_EQ(pc.dialogs().text(text, IDC_WARNINGTEXT_EDIT), "Counting down to shutdown");
  pc.user().fill(text, IDC_WARNINGTEXT_EDIT, "Save your work");
  pc.user().press("OK");
  pc.user().press("OK");
  SavedSettings(pc, app);  // a changed text is saved with the settings
  EXPECT_EQ(Stored(pc, "WarningText"), "Save your work");
  pc.user().typeChar(app, 'B');  // Reboot
  options = OpenOptions(pc, app);
  text = OpenTextDialog(pc, options);
  EXPECT_EQ(pc.dialogs().text(text, IDC_WARNINGTEXT_EDIT), "Save your work");
  pc.user().press("OK");  // the same again: no change this time
  pc.user().press("OK");
  const int writes = WarningTextWrites(pc);
  SavedSettings(pc, app);  // so the next save leaves the stored text alone
  EXPECT_EQ(WarningTextWrites(pc), writes);
  EXPECT_EQ(Stored(pc, "WarningText"), "Save your work");
}

TEST(WarningTextDialog, EnterPressesOkCtrlEnterStartsALineAndLongTextIsCut) {
  Desktop pc;
  auto app = pc.start("/z /h /x:s");
  HWND options = OptionsWithWarning(pc, app);
  HWND text = OpenTextDialog(pc, options);
  pc.user().fill(text, IDC_WARNINGTEXT_EDIT, "Lights out");
  pc.user().key("ctrl+enter");
  pc.user().type("in a moment");
  pc.user().key("enter");
  EXPECT_EQ(pc.dialogs().find(DLG_WARNINGTEXT), nullptr);
  pc.user().press("OK");
  EXPECT_EQ(CountdownText(pc, app), "Lights out\r\nin a moment");

  options = OpenOptions(pc, app);
  text = OpenTextDialog(pc, options);
  const std::string typed(150, 'w');
  pc.user().fill(text, IDC_WARNINGTEXT_EDIT, typed);
  pc.user().press("OK");
  text = OpenTextDialog(pc, options);
  EXPECT_EQ(pc.dialogs().text(text, IDC_WARNINGTEXT_EDIT), typed.substr(0, 99));
}

// A refused OK leaves its values in the record, and Cancel keeps them; a save then stores only
// what the next start takes: a clock time that is no time of day is stored switched off, and so
// is a warning longer than its timeout. The next plain start comes up without a box.
TEST(TimedExitDialog, ASaveAfterARefusedOkStoresWhatTheNextStartTakes) {
  const struct {
    const char* name;
    const char* clockTime;  // null: timeout mode with the two values below
    const char* timeout;
    const char* warning;
    bool refused;
    std::map<std::string, std::string> stored;
    std::vector<unsigned long> armedByTheNextClick;
  } cases[] = {
      {"an hour past 24", "250000", nullptr, nullptr, true,
       {{"AtFlag", "0"}, {"AtValue", "250000"}, {"TimerFlag", "0"}, {"WarnFlag", "0"}}, {}},
      {"a warning longer than its timeout", nullptr, "5", "10", true,
       {{"TimerFlag", "1"}, {"TimerValue", "5"}, {"WarnFlag", "0"}, {"WarnValue", "10"}},
       {5000}},
      {"a warning that fits, accepted", nullptr, "30", "10", false,
       {{"TimerFlag", "1"}, {"TimerValue", "30"}, {"WarnFlag", "1"}, {"WarnValue", "10"}},
       {30000, 20000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    auto app = pc.start("/z /x:s");
    HWND dialog = OpenOptions(pc, app);
    if (c.clockTime != nullptr) {
      pc.user().click(dialog, IDC_TIMED_AT_MODE);
      pc.user().fill(dialog, IDC_TIMED_AT, c.clockTime);
      pc.user().press("OK");
    } else {
      AcceptTimeout(pc, dialog, c.timeout, c.warning);
    }
    if (c.refused) {
      ASSERT_TRUE(pc.openBox());
      EXPECT_EQ(pc.openBox()->text, "Invalid time");
      pc.user().answer(IDOK);
      pc.user().press("Cancel");
    }
    ASSERT_EQ(pc.dialogs().find(DLG_TIMEDEXIT), nullptr);
    auto saved = SavedSettings(pc, app);
    for (const auto& [name, text] : c.stored) EXPECT_EQ(saved[name], text) << name;
    auto next = RestartedPlain(pc, app);
    if (next.ended()) continue;
    EXPECT_EQ(TipOf(pc, next), "Screensaver");
    std::size_t before = TimerDelays(pc).size();
    pc.tray().click(next);
    std::vector<unsigned long> delays = TimerDelays(pc);
    EXPECT_EQ(std::vector<unsigned long>(delays.begin() + static_cast<std::ptrdiff_t>(before), delays.end()),
              c.armedByTheNextClick);
  }
}
