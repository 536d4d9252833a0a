// Commands through the accelerator table: exit-type choices, toggles, hiding the icon, ending.
#include "haltix_test.h"

using namespace haltix_test;
using winsim::Desktop;

TEST(Dispatch, AcceleratorLettersChooseTheExitTypeFirstEntryWinning) {
  const struct {
    char key;
    LONG type;
    const char* tip;
  } cases[] = {
      {'U', 10, "Shutdown"}, {'B', 20, "Reboot"},     {'R', 30, "Restart"},
      {'D', 50, "Exit to DOS"}, {'L', 40, "Logoff"},  {'P', 70, "Power-off"},
      {'S', 60, "Standby"},  {'T', 90, "Restart Shell"}, {'C', 80, "Screensaver"},
  };
  for (const auto& c : cases) {
    Desktop pc;
    // Starting from 20 instead of the built-in 10 means 'U' has to change the type as well; only
    // 'B' lands on the value already stored.
    Store(pc, "ExitType", "20");
    auto app = pc.start("");
    pc.user().typeChar(app, c.key);
    EXPECT_EQ(RecordOf(app).ExitType, c.type) << c.key;
    EXPECT_EQ(pc.tray().iconOf(app)->tip, c.tip) << c.key;
  }
}

// The upper-case forms of these two letters choose Reboot and end the program, so a match that
// ignored case would show up as type 20 or as an ended program.
TEST(Dispatch, LowerCaseLettersDoNothing) {
  Desktop pc;
  auto app = pc.start("");
  pc.user().typeChar(app, 'b');
  pc.user().typeChar(app, 'x');
  EXPECT_FALSE(app.ended());
  EXPECT_EQ(RecordOf(app).ExitType, 10);
}

TEST(Dispatch, TogglesStoreZeroOrOne) {
  Desktop pc;
  Store(pc, "EjectFlag", "2");
  auto app = pc.start("");
  Settings& s = RecordOf(app);
  pc.user().typeChar(app, 'M');  // Eject Removable Media: 2 counts as on, so it goes off
  EXPECT_EQ(s.EjectFlag, 0);
  // Switching back on writes 1; the 2 that was stored is not restored.
  pc.user().typeChar(app, 'M');
  EXPECT_EQ(s.EjectFlag, 1);
  pc.user().typeChar(app, 'O');  // Block Shutdown
  EXPECT_EQ(s.BlockFlag, 1);
  // The flag takes effect at once: while it is 1 the main window refuses the end of the session.
  EXPECT_EQ(pc.send(app.windows()[0], WM_QUERYENDSESSION), FALSE);
  // With nothing stored, ClickFlag starts as 1, so one press clears it.
  pc.user().typeChar(app, 'E');  // Exit on Single Click
  EXPECT_EQ(s.ClickFlag, 0);
}

// The rule is tried from both sides, choosing Screensaver while forced and forcing while
// Screensaver is chosen; either way ForceFlag is 0 once the box is answered.
TEST(Dispatch, ScreensaverIsNeverLeftForced) {
  Desktop pc;
  auto app = pc.start("/f:f");
  pc.user().typeChar(app, 'C');  // choose Screensaver while forced
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Screensaver cannot be forced");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");  // the icon changed first
  pc.user().answer(IDOK);
  EXPECT_EQ(RecordOf(app).ForceFlag, 0);
  pc.user().typeChar(app, 'F');  // switch Force on while Screensaver is chosen
  ASSERT_TRUE(pc.openBox());
  pc.user().answer(IDOK);
  EXPECT_EQ(RecordOf(app).ForceFlag, 0);
  // Answered boxes stay in this list, so 2 means one message per attempt.
  EXPECT_EQ(pc.boxes().size(), 2u);
}

TEST(Dispatch, HidingTheIconAsksFirst) {
  Desktop pc;
  auto app = pc.start("");
  pc.user().typeChar(app, 'I');
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Are you sure you want to hide the tray icon ?");
  EXPECT_EQ(*pc.openBox()->caption, "Confirm");
  EXPECT_EQ(pc.openBox()->style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL));
  pc.user().answer(IDNO);
  EXPECT_TRUE(pc.tray().iconOf(app));
  pc.user().typeChar(app, 'I');
  pc.user().answer(IDYES);
  EXPECT_TRUE(pc.tray().icons().empty());
  EXPECT_FALSE(app.ended());
  // Choosing a type normally updates the icon's tip, and that update must not add a hidden icon
  // again.
  pc.user().typeChar(app, 'B');  // a later choice does not bring it back
  EXPECT_TRUE(pc.tray().icons().empty());
}

TEST(Dispatch, ExitProgramEndsWithCodeZero) {
  Desktop pc;
  // The hotkey is requested so that the last check has a registration to see released; without
  // "/h" the list would be empty from the start.
  auto app = pc.start("/h:z");
  pc.user().typeChar(app, 'X');
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_TRUE(pc.tray().icons().empty());
  EXPECT_TRUE(pc.hotkeys().empty());
}
