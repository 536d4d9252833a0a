// The timed exit: clock times and delays, arming, the warning path, and what a user sees meanwhile.
#include <functional>

#include "haltix_test.h"
#include "resource.h"
#include "winsim/machine.h"

using namespace haltix_test;
using winsim::Desktop;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(TimedExit, ClockTimeDelays) {
  const struct {
    int hour, minute, second;  // local time at the start
    const char* at;
    LONG delayMs;
  } cases[] = {
      {11, 0, 0, "120000", 3600000},
      {23, 0, 0, "001500", 4500000},          // hour 00: the first hour after the coming midnight
      {23, 0, 0, "1500", 4500000},            // a short text is hour 00 too
      {0, 10, 0, "001500", 86700000},         // 24 h 5 min, not 5 min
      {0, 10, 0, "241500", 86700000},         // hour 24 is the same
      {22, 0, 0, "240000", 7200000},          // the coming midnight
      {0, 0, 0, "245959", 89999000},          // the longest delay
      {9, 30, 16, "093015", 86399000},        // one second earlier: tomorrow
  };
  for (const auto& c : cases) {
    Desktop pc;
    pc.clock().setLocalTime(c.hour, c.minute, c.second, 700);  // the milliseconds are ignored
    auto app = pc.start(std::string("/a:") + c.at);
    EXPECT_FALSE(pc.openBox()) << c.at;
    EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit") << c.at;
    EXPECT_EQ(TimersSet(pc), std::vector<std::string>{std::to_string(c.delayMs)}) << c.at;
  }
}

TEST(TimedExit, StoredClockTimeIsReadByTheDecimalRule) {
  Desktop pc;
  pc.clock().setLocalTime(9, 30, 15);
  Store(pc, "AtValue", "+93016");
  auto app = pc.start("/a");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  EXPECT_EQ(TimersSet(pc), std::vector<std::string>{"1000"});
}

TEST(TimedExit, InvalidClockTimesArmNothingAndKeepTheirParts) {
  const struct {
    const char* at;
    DWORD hour, minute, second;
  } cases[] = {
      {"250000", 25, 0, 0}, {"236000", 23, 60, 0}, {"235960", 23, 59, 60}, {"9999", 24, 99, 99},
  };
  for (const auto& c : cases) {
    Desktop pc;
    auto app = pc.start(std::string("/a:") + c.at);
    ASSERT_TRUE(pc.openBox()) << c.at;
    EXPECT_TRUE(TimersSet(pc).empty()) << c.at;
    // Read from the record: the program ends after the box, and nothing shows the parts it took.
    Settings& s = RecordOf(app);
    EXPECT_EQ(s.AtHour, c.hour) << c.at;
    EXPECT_EQ(s.AtMinute, c.minute) << c.at;
    EXPECT_EQ(s.AtSecond, c.second) << c.at;
    EXPECT_EQ(s.ExitDelayMs, 0) << c.at;
    pc.user().answer(IDOK);
    EXPECT_TRUE(app.ended());
  }
}

TEST(TimedExit, TimeoutDelayAndTheLongestTimer) {
  Desktop pc;
  auto app = pc.start("/n /t:999999");
  EXPECT_FALSE(app.ended());  // armed, it waits
  EXPECT_EQ(TimersSet(pc), std::vector<std::string>{"999999000"});
}

TEST(TimedExit, NoTimerMeansNothingArmed) {
  Desktop pc;
  pc.faults().fail("SetTimer").times(1);
  auto app = pc.start("/a:230000");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Timer not started (Invalid time ?)");
  pc.user().answer(IDOK);
  EXPECT_TRUE(app.ended());
}

TEST(TimedExit, WarningLongerThanTheClockDelayStopsEverything) {
  for (const char* extra : {"", " /n"}) {
    Desktop pc;
    pc.clock().setLocalTime(12, 0, 0);
    std::string line = std::string("/a:120030 /w:60 /h:j") + extra;
    auto app = pc.start(line);
    auto box = pc.openBox();
    ASSERT_TRUE(box) << line;
    EXPECT_EQ(box->text, "Warning time is bigger than timeout");
    EXPECT_EQ(box->style, ErrorStyle);
    pc.user().answer(IDOK);
    // The arming is undone before start-up goes on; the parser still sees it as failed.
    ASSERT_TRUE(pc.openBox()) << line;
    EXPECT_EQ(pc.openBox()->text, "Timer not started (Invalid time ?)");
    pc.user().answer(IDOK);
    EXPECT_TRUE(app.ended()) << line;
    EXPECT_EQ(app.exitCode(), 0);
  }
}

TEST(TimedExit, ArmingShowsTheTimedExitIconAndReleasesTheHotkey) {
  Desktop pc;
  pc.clock().setLocalTime(8, 0, 0);
  auto app = pc.start("/a:090000 /h:q");
  EXPECT_EQ(pc.tray().iconOf(app)->icon, "Icon_9");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  EXPECT_TRUE(pc.hotkeys().empty());
  EXPECT_EQ(SavedSettings(pc, app)["AtFlag"], "1");  // not taken for a timed exit the user ended
}

// ---- Firing, the countdown window, and ending a timed exit ----

TEST(TimedExit, ImmediateTimeoutFiresOnTimeAndEnds) {
  Desktop pc;
  auto app = pc.start("/n /t:60");
  EXPECT_FALSE(app.ended());
  EXPECT_TRUE(pc.tray().icons().empty());  // resident without an icon
  pc.clock().advance(milliseconds(59999));
  EXPECT_FALSE(pc.session().end());
  pc.clock().advance(milliseconds(1));
  EXPECT_EQ(pc.session().end(), winsim::EndKind::ShutDown);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 0);
}

TEST(TimedExit, ImmediateTimeoutEndsAlsoWhenTheExitIsDeclined) {
  Desktop pc;
  auto app = pc.start("/n /t:5 /f:c");
  pc.clock().advance(seconds(5));
  ASSERT_TRUE(pc.openBox());
  pc.user().answer(IDNO);
  EXPECT_TRUE(app.ended());
  EXPECT_FALSE(pc.session().end());
}

TEST(TimedExit, AClockTimeEqualToTheCurrentSecondFiresAtTheNextTick) {
  Desktop pc;
  pc.clock().setLocalTime(9, 30, 15, 900);
  auto app = pc.start("/n /a:093015");
  EXPECT_EQ(pc.session().end(), winsim::EndKind::ShutDown);
  EXPECT_TRUE(app.ended());
}

TEST(TimedExit, CountdownShowsTheSecondsLeftAndTheExitComesAtZero) {
  Desktop pc;
  auto app = pc.start("/n /t:20 /w:10");
  pc.clock().advance(milliseconds(9999));
  EXPECT_EQ(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
  pc.clock().advance(milliseconds(1));
  HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
  ASSERT_NE(countdown, nullptr);
  EXPECT_TRUE(pc.window(countdown)->visible);
  EXPECT_EQ(pc.window(countdown)->title, "Countdown");
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:10");
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TEXT), "");  // no warning text set
  pc.clock().advance(seconds(1));
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:09");
  pc.clock().advance(seconds(8));
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:01");
  EXPECT_FALSE(pc.session().end());
  pc.clock().advance(seconds(1));  // the exit fires with the tick that would show 00:00
  EXPECT_EQ(pc.session().end(), winsim::EndKind::ShutDown);
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_TRUE(app.ended());
}

TEST(TimedExit, CountdownMinutesAndSeconds) {
  const std::pair<const char*, const char*> cases[] = {
      {"/w:60", "01:00"}, {"/w:125", "02:05"}, {"/w:75", "01:15"}, {"/w:59", "00:59"}};
  for (auto [warning, shown] : cases) {
    Desktop pc;
    pc.start(std::string("/n /t:900 ") + warning);
    pc.clock().advance(seconds(900) - seconds(std::atoi(warning + 3)));
    HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
    ASSERT_NE(countdown, nullptr) << warning;
    EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), shown) << warning;
  }
}

TEST(TimedExit, AWarningAsLongAsTheDelayOpensTheCountdownAtOnce) {
  Desktop pc;
  pc.start("/n /t:10 /w:10");
  HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:10");
}

TEST(TimedExit, CloseHidesTheCountdownAndTheExitStillComes) {
  for (bool closeBox : {false, true}) {
    Desktop pc;
    Store(pc, "WarningText", "Save your work");
    pc.start("/n /t:30 /w:10");
    pc.clock().advance(seconds(20));
    HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TEXT), "Save your work");
    if (closeBox) {
      pc.dialogs().closeBox(countdown);
    } else {
      pc.dialogs().press(countdown, IDC_COUNTDOWN_CLOSE);
    }
    EXPECT_TRUE(pc.dialogs().open().empty());
    pc.clock().advance(seconds(5));
    EXPECT_TRUE(pc.dialogs().open().empty());  // it does not come back
    pc.clock().advance(seconds(5));
    EXPECT_EQ(pc.session().end(), winsim::EndKind::ShutDown);
  }
}

// The warning timer fires, but the countdown's tick timer cannot be set: no window, and the exit
// still comes at its time.
TEST(TimedExit, WithoutTheTickTimerNoCountdownOpensAndTheExitStillComes) {
  Desktop pc;
  auto app = pc.start("/n /t:30 /w:10");
  pc.clock().advance(seconds(19));
  pc.faults().fail("SetTimer").times(1);
  pc.clock().advance(seconds(1));
  EXPECT_TRUE(pc.dialogs().open().empty());
  pc.clock().advance(milliseconds(9999));
  EXPECT_FALSE(pc.session().end());
  pc.clock().advance(milliseconds(1));
  EXPECT_EQ(pc.session().end(), winsim::EndKind::ShutDown);
  EXPECT_TRUE(app.ended());
}

TEST(TimedExit, AbortStopsTheTimedExitAndRestoresIconAndHotkey) {
  Desktop pc;
  pc.clock().setLocalTime(10, 0, 0);
  auto app = pc.start("/a:100100 /w:30 /h:k /e:b");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  pc.clock().advance(seconds(30));
  HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:30");
  pc.dialogs().press(countdown, IDC_COUNTDOWN_ABORT);
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_EQ(pc.tray().iconOf(app)->icon, "Icon_2");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Reboot");
  ASSERT_EQ(pc.hotkeys().size(), 1u);
  pc.clock().advance(seconds(120));
  EXPECT_FALSE(pc.session().end());
  EXPECT_FALSE(app.ended());
  // Abort is no tray click: a save still stores the clock time and the warning as armed.
  auto saved = SavedSettings(pc, app);
  EXPECT_EQ(saved["AtFlag"], "1");
  EXPECT_EQ(saved["WarnFlag"], "1");
}

TEST(TimedExit, TheHotkeyArmsTheTimeoutAndIsReleasedWhileArmed) {
  Desktop pc;
  winsim::AppSpec refusing;
  refusing.refusesEndSession = true;  // keeps the session, so the program goes on afterwards
  pc.apps().start(refusing);
  auto app = pc.start("/t:30 /h:k /e:p");
  ASSERT_EQ(pc.hotkeys().size(), 1u);
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  EXPECT_TRUE(pc.hotkeys().empty());
  pc.clock().advance(seconds(30));
  auto requests = pc.session().exitRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].flags, static_cast<UINT>(EWX_SHUTDOWN | EWX_POWEROFF));
  EXPECT_FALSE(app.ended());
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Power-off");  // the type's icon is back
  EXPECT_EQ(pc.hotkeys().size(), 1u);
  pc.tray().click(app);  // timeout mode stays for the next time: the click arms it again
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  EXPECT_EQ(pc.session().exitRequests().size(), 1u);
}

TEST(TimedExit, ArmingAgainAfterAnAbortLeavesNoEarlierTimer) {
  Desktop pc;
  auto app = pc.start("/t:30 /w:10");
  pc.tray().click(app);  // armed
  pc.clock().advance(seconds(10));
  pc.tray().click(app);  // aborted while the first is 20 s from firing
  ASSERT_EQ(pc.tray().iconOf(app)->tip, "Shutdown");
  pc.tray().click(app);  // and armed again: 30 s from now
  ASSERT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  pc.clock().advance(seconds(25));
  EXPECT_FALSE(pc.session().end());  // the first exit timer was killed
  EXPECT_EQ(pc.dialogs().open().size(), 1u);  // the second warning's countdown only
  pc.clock().advance(seconds(5));
  EXPECT_EQ(pc.session().end(), winsim::EndKind::ShutDown);
}

TEST(TimedExit, AWarningLongerThanWhatIsLeftWhenTheHotkeyArmsEndsTheTimedExit) {
  for (bool immediate : {false, true}) {
    Desktop pc;
    pc.clock().setLocalTime(10, 0, 0);
    auto app = pc.start(std::string("/a:100200 /w:60 /h:k") + (immediate ? " /n" : ""));
    pc.clock().advance(seconds(60));
    HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
    ASSERT_NE(countdown, nullptr);
    pc.dialogs().press(countdown, IDC_COUNTDOWN_ABORT);
    ASSERT_EQ(pc.hotkeys().size(), 1u);
    pc.clock().advance(seconds(30));  // 10:01:30: half a minute left to the clock time
    pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
    ASSERT_TRUE(pc.openBox());
    EXPECT_EQ(pc.openBox()->text, "Warning time is bigger than timeout");
    pc.user().answer(IDOK);
    EXPECT_EQ(app.ended(), immediate) << immediate;  // with "/n" the program ends
    if (!immediate) {
      EXPECT_EQ(pc.tray().iconOf(app)->tip, "Shutdown");
      EXPECT_EQ(pc.hotkeys().size(), 1u);
    }
    pc.clock().advance(seconds(60));
    EXPECT_FALSE(pc.session().end());
  }
}

TEST(TimedExit, TheDefaultWarningTextNamesTheExitType) {
  const std::pair<const char*, const char*> cases[] = {
      {"10", "Counting down to shutdown"},      {"50", "Counting down to exit to DOS"},
      {"90", "Counting down to restart shell"}, {"55", "Counting down to "},
  };
  for (auto [type, text] : cases) {
    SCOPED_TRACE(type);
    Desktop pc;
    Store(pc, "ExitType", type);
    auto app = pc.start("");
    // The options dialog from the tray menu; a type outside the nine has no icon, and there another
    // program posts the menu's command.
    if (pc.tray().iconOf(app)) {
      pc.tray().rightClick(app);
      pc.user().pick("&Timed Exit...");
    } else {
      pc.post(app.windows()[0], WM_COMMAND, CMD_TIMEDEXIT);
    }
    HWND options = pc.dialogs().find(DLG_TIMEDEXIT);
    ASSERT_NE(options, nullptr) << pc.screen();
    pc.user().click(options, IDC_TIMED_TIMEOUT_MODE);  // a mode and the warning enable the text
    pc.user().click(options, IDC_TIMED_WARN);
    pc.user().click(options, IDC_TIMED_WARNING_TEXT);
    HWND dialog = pc.dialogs().find(DLG_WARNINGTEXT);
    ASSERT_NE(dialog, nullptr) << pc.screen();
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_WARNINGTEXT_EDIT), text);
    pc.user().press("Cancel");
    pc.user().press("Cancel");
    // The generated text stays generated: with another exit type it names that one.
    pc.user().typeChar(app, 'B');  // Reboot
    pc.post(app.windows()[0], WM_COMMAND, CMD_TIMEDEXIT);
    options = pc.dialogs().find(DLG_TIMEDEXIT);
    ASSERT_NE(options, nullptr) << pc.screen();
    pc.user().click(options, IDC_TIMED_TIMEOUT_MODE);
    pc.user().click(options, IDC_TIMED_WARN);
    pc.user().click(options, IDC_TIMED_WARNING_TEXT);
    dialog = pc.dialogs().find(DLG_WARNINGTEXT);
    ASSERT_NE(dialog, nullptr) << pc.screen();
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_WARNINGTEXT_EDIT), "Counting down to reboot");
    pc.user().press("Cancel");
    pc.user().press("Cancel");
  }
}

namespace {

// In Timed Exit Options: a clock time of 12:00:05 with a countdown of 60 seconds, then OK.
void SetClockExitAt120005WithAMinutesWarning(Desktop& pc, const winsim::App& app) {
  pc.tray().rightClick(app);
  pc.user().pick("&Timed Exit...");
  HWND dialog = pc.dialogs().find(DLG_TIMEDEXIT);
  ASSERT_NE(dialog, nullptr) << pc.screen();
  pc.user().click(dialog, IDC_TIMED_AT_MODE);
  pc.user().fill(dialog, IDC_TIMED_AT, "120005");
  pc.user().click(dialog, IDC_TIMED_WARN);
  pc.user().fill(dialog, IDC_TIMED_WARN_SECONDS, "60");
  pc.user().press("OK");
}

}  // namespace

// "Warning time is bigger than timeout" ends the timed exit before it is shown: while the box is
// up (its loop serves the timers) the exit time passes, and nothing is performed, whichever way the
// exit was armed. Every case is at 12:00:00 with five seconds left and a warning of a minute.
TEST(TimedExit, ARefusedWarningIsStoppedBeforeItsBoxSoTheExitNeverFires) {
  const struct {
    const char* how;
    const char* line;
    std::function<void(Desktop&, const winsim::App&)> arm;  // null: the start-up arms it
  } cases[] = {
      {"the command line", "/a:120005 /w:60 /x:s", nullptr},
      {"the hotkey", "/z /x:s /h:k",
       [](Desktop& pc, const winsim::App& app) {
         // The options set up through the dialog while a minute and a half is left; the hotkey
         // then arms them with five seconds left.
         pc.clock().setLocalTime(11, 58, 35);
         SetClockExitAt120005WithAMinutesWarning(pc, app);
         ASSERT_FALSE(pc.openBox());
         pc.tray().click(app);  // aborts it
         ASSERT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
         pc.clock().setLocalTime(12, 0, 0);
         pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
       }},
      {"the options dialog", "/z /x:s",
       [](Desktop& pc, const winsim::App& app) {
         SetClockExitAt120005WithAMinutesWarning(pc, app);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Desktop pc;
    pc.clock().setLocalTime(12, 0, 0);
    auto app = pc.start(c.line);
    if (c.arm) c.arm(pc, app);
    ASSERT_TRUE(pc.openBox());
    EXPECT_EQ(pc.openBox()->text, "Warning time is bigger than timeout");
    pc.clock().advance(seconds(30));  // the user reads the box; the clock time passes
    EXPECT_EQ(pc.session().screensaverStarts(), 0);
    while (pc.openBox()) pc.user().answer(IDOK);  // "Invalid time" or "Timer not started" follow
    if (!app.ended()) {
      EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
    }
    pc.clock().advance(seconds(90));
    EXPECT_EQ(pc.session().screensaverStarts(), 0);
  }
}
