// The timed exit: clock times and delays, arming, the warning path, and what a user sees meanwhile.
#include "haltix_test.h"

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
    Settings& s = RecordOf(app);
    EXPECT_NE(s.TimerRunning, 0u) << c.at;
    EXPECT_EQ(s.ExitDelayMs, c.delayMs) << c.at;
  }
}

TEST(TimedExit, StoredClockTimeIsReadByTheDecimalRule) {
  Desktop pc;
  pc.clock().setLocalTime(9, 30, 15);
  Store(pc, "AtValue", "+93016");
  auto app = pc.start("/a");
  EXPECT_EQ(RecordOf(app).ExitDelayMs, 1000);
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
    Settings& s = RecordOf(app);
    EXPECT_EQ(s.TimerRunning, 0u);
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
  Settings& s = RecordOf(app);
  EXPECT_EQ(s.ExitDelayMs, 999999000);
  EXPECT_NE(s.TimerRunning, 0u);
  bool found = false;
  for (const auto& call : pc.log()) {
    if (call.function == "SetTimer" && call.args[2] == "999999000") found = true;
  }
  EXPECT_TRUE(found);
}

TEST(TimedExit, NoTimerMeansNothingArmed) {
  Desktop pc;
  pc.failSetTimer(1);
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
  EXPECT_EQ(RecordOf(app).TimerAborted, 0);
}
