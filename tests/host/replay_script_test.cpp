// The replay's script reader: texts read back as written, whatever their bytes, and lines it
// cannot carry out refused with a reason instead of being guessed at.
#include <gtest/gtest.h>

#include <string>

#include "player.h"
#include "winsim/desktop.h"

namespace {

TEST(ReplayScript, EveryByteReadsBackAsWritten) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  for (const std::string& text : {all, std::string("ends in a blank "), std::string(" \\x41\"")}) {
    std::string written = replay::ScriptText(text);
    EXPECT_EQ(written.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(written.back(), ' ');
    EXPECT_EQ(replay::Unescape(written), text);
  }
  for (const char* bad : {"\\", "\\x4", "\\xg0", "\\q"}) EXPECT_FALSE(replay::Unescape(bad).has_value()) << bad;
}

TEST(ReplayScript, RefusesWhatItCannotCarryOut) {
  const char* const refused[] = {
      "tray press",                 // a step before the first start
      "machine fog",                // no such set-up
      "machine cdrom full",         // drives are with a medium or "empty"
      "machine timer-refused x",
      "time 25:00:00",
      "hold q",                     // letters are upper case
      "store ExitType type 9 00",   // types go up to 7
      "store ExitType type 4 0",    // whole bytes
      "store ExitType sz \\q",
  };
  for (const char* line : refused) {
    winsim::Desktop pc;
    replay::Player player(pc);
    EXPECT_NE(player.Line(line), "") << line;
  }
  const char* const refusedAfterStart[] = {
      "time 09:00:00",  // set-up after the start
      "click NO_SUCH_ID", "hotkey ctrl+alt+", "key f13", "restart exit-program twice",
      "end session maybe others-first 1", "program x hide", "program 0 fly", "clock -1", "jump",
  };
  for (const char* line : refusedAfterStart) {
    winsim::Desktop pc;
    replay::Player player(pc);
    ASSERT_EQ(player.Line("start /x:s"), "");
    EXPECT_NE(player.Line(line), "") << line;
  }
}

TEST(ReplayScript, NamesAnIdAsResourceHDoes) {
  winsim::Desktop pc;
  replay::Player player(pc);
  ASSERT_EQ(player.Line("start /x:s"), "");
  // Standby through its resource.h name: the icon shows it, as 60 would.
  ASSERT_EQ(player.Line("post CMD_STANDBY"), "");
  ASSERT_NE(player.primary(), nullptr);
  std::optional<winsim::TrayIcon> icon = pc.tray().iconOf(*player.primary());
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->tip, "Standby");
  EXPECT_NE(player.trace().find("== post CMD_STANDBY\n"), std::string::npos);
}

}  // namespace
