// The command line: refusals with their texts and order, values, limits, and stored settings under it.
#include <cstring>

#include "haltix_test.h"

using namespace haltix_test;
using winsim::Desktop;

namespace {

struct Refusal {
  const char* commandLine;
  std::vector<std::pair<std::string, std::string>> stored;
  const char* message;
};

// Starts a copy that must refuse with exactly one error box; answers it and checks the end.
void ExpectRefusal(const Refusal& refusal) {
  Desktop pc;
  for (auto& [name, text] : refusal.stored) Store(pc, name, text);
  auto app = pc.start(refusal.commandLine);
  auto box = pc.openBox();
  ASSERT_TRUE(box) << refusal.commandLine;
  EXPECT_EQ(box->text, refusal.message) << refusal.commandLine;
  EXPECT_FALSE(box->caption) << refusal.commandLine;
  EXPECT_EQ(box->owner, nullptr);
  EXPECT_EQ(box->style, ErrorStyle) << refusal.commandLine;
  EXPECT_EQ(pc.beeps(), std::vector<UINT>{MB_ICONEXCLAMATION}) << refusal.commandLine;
  pc.user().answer(IDOK);
  EXPECT_TRUE(app.ended()) << refusal.commandLine;
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_EQ(pc.boxes().size(), 1u) << refusal.commandLine;
  EXPECT_EQ(pc.findWindow("Haltix95", "Haltix95"), nullptr) << refusal.commandLine;
  EXPECT_TRUE(pc.tray().icons().empty());
}

const char* const TooMany = "Too many options specified";
const char* const WarnAlone = "The '/w' option can only be\nused with '/a' or '/t'";
const char* const WarnTooLong = "Warning time is bigger than\ntimeout value";
const char* const NotStarted = "Timer not started (Invalid time ?)";

}  // namespace

TEST(CommandLine, RefusesWithTheFirstFailingTestsMessage) {
  const Refusal cases[] = {
      {"/e:s /e:b", {}, TooMany},
      {"/x:h/x:s", {}, TooMany},                     // options inside one word count too
      {"/e:s /e:b /t:30 /a:120000", {}, TooMany},
      {"/t:30 /a:120000", {}, TooMany},
      {"/a:120000", {{"TimerFlag", "1"}}, TooMany},   // a stored flag with a given one
      {"/t:30", {{"AtFlag", "1"}}, TooMany},
      {"/w:10", {}, WarnAlone},
      {"", {{"WarnFlag", "1"}}, WarnAlone},
      {"/w:10 /h:q /f:f /x:s", {}, WarnAlone},       // before the hotkey and the screensaver rule
      {"/t:5 /w:10", {}, WarnTooLong},
      {"/t:abc /w:31", {}, WarnTooLong},             // a bad timeout is 30 seconds
      {"/t /w:8", {{"TimerValue", "5"}}, WarnTooLong},  // the stored timeout counts
      {"/a:250000", {}, NotStarted},
      {"/a:236000", {}, NotStarted},
      {"/a:235960", {}, NotStarted},
      {"/a:-1", {}, NotStarted},
      {"", {{"AtFlag", "1"}, {"AtValue", "999999"}}, NotStarted},
  };
  for (const Refusal& refusal : cases) ExpectRefusal(refusal);
}

TEST(CommandLine, TooManyExitTypesIsDecidedBeforeTheStoredSettingsAreRead) {
  Desktop pc;
  Store(pc, "ExitType", "20");
  pc.start("/e:s /x:r");
  pc.user().answer(IDOK);
  auto calls = pc.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "RegOpenKeyExA"), 0);
}

TEST(CommandLine, AnOptionWrittenTwiceCountsOnce) {
  Desktop pc;
  auto app = pc.start("/e:s /e:s");
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Shutdown");
}

TEST(CommandLine, ZIgnoresWhatIsStored) {
  Desktop pc;
  Store(pc, "TimerFlag", "1");
  Store(pc, "ExitType", "70");
  Store(pc, "ClickFlag", "0");
  auto refused = pc.start("/a:120000");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, TooMany);
  pc.user().answer(IDOK);
  EXPECT_TRUE(refused.ended());

  auto app = pc.start("/z");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Shutdown");
  EXPECT_TRUE(Marked(pc, app, "&Exit on Single Click"));
  auto saved = SavedSettings(pc, app);  // the built-in values, not the stored ones
  EXPECT_EQ(saved["ExitType"], "10");
  EXPECT_EQ(saved["ClickFlag"], "1");
  EXPECT_EQ(saved["TimerFlag"], "0");
  EXPECT_EQ(saved["HotKey"], "X");
  EXPECT_EQ(saved["AtValue"], "230000");
  EXPECT_EQ(saved["TimerValue"], "30");
  EXPECT_EQ(saved["WarnValue"], "10");
}

TEST(CommandLine, OptionsOnlySwitchOnAndSingleClickOnlyOff) {
  Desktop pc;
  for (const char* name : {"ForceFlag", "ConfirmFlag", "EjectFlag", "BlockFlag"}) Store(pc, name, "1");
  Store(pc, "ClickFlag", "0");
  // The marks of the toggles that are on; the exit type's is the first.
  const std::vector<std::string> storedOn = {"Sh&utdown", "Block Shutd&own", "&Confirm Exit",
                                             "Eject Removable &Media", "&Force Exit"};
  auto hidden = pc.start("/f:f /f:d /f:e /f:b /f:c /f:h");
  EXPECT_FALSE(pc.tray().iconOf(hidden));
  auto app = pc.start("/f:f /f:d /f:e /f:b /f:c");
  EXPECT_EQ(MarkedItems(pc, app), storedOn);

  auto plain = pc.start("");  // nothing on the command line turns single click back on
  EXPECT_EQ(MarkedItems(pc, plain), storedOn);
}

TEST(CommandLine, ExitTypeOptions) {
  const std::pair<const char*, const char*> cases[] = {
      {"/e:s", "Shutdown"},    {"/e:b", "Reboot"},        {"/e:r", "Restart"},
      {"/e:l", "Logoff"},      {"/e:d", "Exit to DOS"},   {"/x:h", "Standby"},
      {"/e:p", "Power-off"},   {"/x:s", "Screensaver"},   {"/x:r", "Restart Shell"},
      {"word/e:dword", "Exit to DOS"},
  };
  for (auto [option, tip] : cases) {
    Desktop pc;
    Store(pc, "ExitType", "20");
    auto app = pc.start(option);
    ASSERT_TRUE(pc.tray().iconOf(app)) << option;
    EXPECT_EQ(pc.tray().iconOf(app)->tip, tip) << option;
  }
}

TEST(CommandLine, HotkeyLetter) {
  struct Case {
    const char* commandLine;
    const char* stored;  // stored HotKey, or null
    const char* letter;
  } cases[] = {
      {"/h:q", nullptr, "Q"},
      {"/hq", nullptr, "Q"},
      {"/h:5", nullptr, "X"},       // not a letter: X, without a message
      {"/h", "k", "K"},             // the stored letter, upper-cased
      {"/h", nullptr, "X"},
      {"/h:qz", nullptr, "Q"},      // only the first character is kept
      {"/h:h", nullptr, "H"},       // the letter H, which the value rule alone cannot give
      {"/h:\xe9", nullptr, "\xc9"}, // an accented letter of the code page
      {"/h:\xd7", nullptr, "X"},    // the multiplication sign is no letter
      {"/h", "7", "X"},
  };
  for (const Case& c : cases) {
    Desktop pc;
    if (c.stored != nullptr) Store(pc, "HotKey", c.stored);
    auto app = pc.start(c.commandLine);
    EXPECT_FALSE(pc.openBox()) << c.commandLine;
    EXPECT_EQ(HotkeyShown(pc, app), std::string(c.letter) + " on") << c.commandLine;
    ASSERT_EQ(pc.hotkeys().size(), 1u) << c.commandLine;
    EXPECT_EQ(pc.hotkeys()[0].key, static_cast<unsigned char>(c.letter[0])) << c.commandLine;
  }
}

TEST(CommandLine, StoredHotkeyLetterIsOnlyCheckedWhenTheHotkeyIsWanted) {
  Desktop pc;
  Store(pc, "HotKey", "5");
  auto app = pc.start("");
  EXPECT_TRUE(pc.hotkeys().empty());
  EXPECT_EQ(SavedSettings(pc, app)["HotKey"], "5");
}

TEST(CommandLine, TimeoutAndWarningValues) {
  struct Case {
    const char* commandLine;
    const char* timerValue;
    DWORD timeout;
    const char* warnValue;
    DWORD warning;
  } cases[] = {
      {"/t:45", "45", 45, "10", 0},
      {"/t45", "45", 45, "10", 0},
      {"/t", "30", 30, "10", 0},
      {"/t:0", "0", 30, "10", 0},
      {"/t:abc", "abc", 30, "10", 0},
      {"/t:-5", "-5", 30, "10", 0},                 // negative fails the unsigned range test
      {"/t:999999", "999999", 999999, "10", 0},
      {"/t:1000000", "100000", 100000, "10", 0},    // cut at the field's six characters
      {"/t:20 /w:0", "20", 20, "0", 10},            // a bad warning is 10 seconds
      {"/t:30/w:5", "30", 30, "t", 10},             // one word: "/w" gets the letter t, no number
      {"/w:5 /t:60", "60", 60, "5", 5},
      {"/t: 12", "30", 30, "10", 0},                // the value is not in the word
      {"x /t:1 /t:2", "2", 2, "10", 0},             // a later word replaces an earlier one
  };
  for (const Case& c : cases) {
    Desktop pc;
    auto app = pc.start(c.commandLine);
    EXPECT_FALSE(pc.openBox()) << c.commandLine;
    auto saved = SavedSettings(pc, app);
    EXPECT_EQ(saved["TimerValue"], c.timerValue) << c.commandLine;
    EXPECT_EQ(saved["WarnValue"], c.warnValue) << c.commandLine;
    // The numbers as the click arms them: the exit timer, then the warning's that many seconds
    // before it (set only with "/w").
    pc.tray().click(app);
    std::vector<std::string> timers = {std::to_string(c.timeout * 1000)};
    if (c.warning != 0) timers.push_back(std::to_string((c.timeout - c.warning) * 1000));
    EXPECT_EQ(TimersSet(pc), timers) << c.commandLine;
  }
}

TEST(CommandLine, ValuesAreTakenFromTheFirst39CharactersAndTenWordsOnly) {
  struct Case {
    std::string commandLine;
    const char* timerValue;
  } cases[] = {
      // "/t:77" starts at column 35 and is cut at column 39 to "/t:7".
      {std::string(34, 'a') + " /t:77", "7"},
      // Beyond 39 characters: the option is on, its value is not taken.
      {std::string(40, 'a') + " /t:77", "30"},
      // The eleventh word is not looked at.
      {"1 2 3 4 5 6 7 8 9 10 /t:77", "30"},
      {"1 2 3 4 5 6 7 8 9 /t:77", "77"},
      // A longer value is cut to the six characters of its field.
      {"/t:1234567", "123456"},
      // The value rule skips option characters only at the start of the word.
      {"xxxxxx/t:1234", "xxxxxx"},
      // Repeated blanks separate; they make no empty words.
      {"1     2     3     4     5     /t:77", "77"},
  };
  for (const Case& c : cases) {
    Desktop pc;
    auto app = pc.start(c.commandLine);
    auto saved = SavedSettings(pc, app);
    EXPECT_EQ(saved["TimerFlag"], "1") << c.commandLine;
    EXPECT_EQ(saved["TimerValue"], c.timerValue) << c.commandLine;
  }
}

TEST(CommandLine, FlagsBeyondTheValueLimitsAreStillFound) {
  Desktop pc;
  std::string line(500, 'z');
  line += " /f:c /x:r /h:j";
  auto app = pc.start(line);
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Restart Shell");
  EXPECT_TRUE(Marked(pc, app, "&Confirm Exit"));
  ASSERT_EQ(pc.hotkeys().size(), 1u);
  EXPECT_EQ(pc.hotkeys()[0].key, static_cast<UINT>('X'));  // its value lay beyond the limits
}

TEST(CommandLine, ScreensaverCannotBeForcedButStarts) {
  for (const char* line : {"/x:s /f:f", "/f:f"}) {
    Desktop pc;
    if (std::string(line) == "/f:f") Store(pc, "ExitType", "80");
    auto app = pc.start(line);
    auto box = pc.openBox();
    ASSERT_TRUE(box) << line;
    EXPECT_EQ(box->text, "Screensaver cannot be forced");
    EXPECT_EQ(box->style, ErrorStyle);
    EXPECT_EQ(pc.tray().icons().size(), 0u);  // the start waits for the box
    pc.user().answer(IDOK);
    EXPECT_FALSE(app.ended()) << line;
    EXPECT_FALSE(Marked(pc, app, "&Force Exit")) << line;
    EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
  }
}

TEST(CommandLine, ClockTimeArmsAtOnceWithTheTimedExitIcon) {
  Desktop pc;
  pc.clock().setLocalTime(11, 0, 0);
  auto app = pc.start("/a:120000");
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(TimersSet(pc), std::vector<std::string>{"3600000"});
  auto icon = pc.tray().iconOf(app);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->icon, "Icon_9");
  EXPECT_EQ(icon->tip, "Timed Exit");
  EXPECT_TRUE(pc.hotkeys().empty());
}

// A clock time may be written hhmmss, hh:mm or hh:mm:ss; it is armed for that time of day and
// saved as hhmmss, the stored form. Armed at 21:31:00.
TEST(CommandLine, ClockTimesWithColons) {
  const struct {
    const char* line;
    const char* delayMs;
    const char* stored;
  } cases[] = {
      {"/a:22:31", "3600000", "223100"},
      {"/a:22:31:14", "3614000", "223114"},
      {"/a:223114", "3614000", "223114"},
      {"/a:9:30", "43140000", "093000"},          // one digit of hour: tomorrow morning
      {"/A:22:31 /W:60", "3600000", "223100"},    // any case, with a warning
      {"/z /x:s /f:c /a:22:31:14", "3614000", "223114"},  // a word of eleven characters
      {"/a:0:15", "9840000", "001500"},          // hour 0 is the first hour after midnight
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Desktop pc;
    pc.clock().setLocalTime(21, 31, 0);
    auto app = pc.start(c.line);
    EXPECT_FALSE(pc.openBox()) << pc.screen();
    ASSERT_FALSE(TimersSet(pc).empty());
    EXPECT_EQ(TimersSet(pc)[0], c.delayMs);
    EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
    EXPECT_EQ(SavedSettings(pc, app)["AtValue"], c.stored);
  }
}

// What is no time of day is refused in a box and arms nothing, never read as another time.
TEST(CommandLine, TextThatIsNoClockTimeIsRefused) {
  for (const char* line : {"/a:22:3", "/a:22:31:1", "/a:123:45", "/a:22:60", "/a:25:00",
                           "/a:22::31", "/a:22:31:14:00", "/a:22:31:145", "/a:10pm", "/a:2230x"}) {
    ExpectRefusal({line, {}, NotStarted});
  }
}

TEST(CommandLine, AnyCommandLineIsHandledWithinItsFields) {
  // Long and odd lines: every byte value, no blanks, many blanks; nothing may run past a field.
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string lines[] = {
      everyByte,
      std::string(5000, '/'),
      std::string(3000, 'h') + "/h:" + std::string(3000, 'q'),
      "/t:" + std::string(100, '9') + " /w:" + std::string(100, '8'),
      "/a:" + std::string(60, '1'),
      "/h/h/h/h/h/h/h/h/h/h/h/h/h/h/h",
  };
  for (const std::string& line : lines) {
    Desktop pc;
    auto app = pc.start(line);
    while (pc.openBox()) pc.user().answer(IDOK);
    // Read from the record: every reader of these fields (the dialogs, a save) cuts the text at the
    // field's size, so none would show a text that runs past its field.
    Settings& s = RecordOf(app);
    // Each field still ends inside itself.
    EXPECT_LT(strnlen(s.TimerValue, sizeof s.TimerValue), sizeof s.TimerValue);
    EXPECT_LT(strnlen(s.WarnValue, sizeof s.WarnValue), sizeof s.WarnValue);
    EXPECT_LT(strnlen(s.AtValue, sizeof s.AtValue), sizeof s.AtValue);
    EXPECT_LT(strnlen(s.HotKey, sizeof s.HotKey), sizeof s.HotKey);
  }
}
