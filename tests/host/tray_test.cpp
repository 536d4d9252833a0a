// The tray icon: picture and tip for every exit type, the record handed to the shell, and the hotkey.
#include "haltix_test.h"

using namespace haltix_test;
using winsim::Desktop;

namespace {

std::vector<winsim::CallRecord> NotifyCalls(const Desktop& pc) {
  std::vector<winsim::CallRecord> calls;
  for (const auto& call : pc.log()) {
    if (call.function == "Shell_NotifyIconA") calls.push_back(call);
  }
  return calls;
}

}  // namespace

TEST(Tray, IconAndTipOfEveryExitType) {
  const struct {
    const char* code;
    const char* icon;
    const char* tip;
  } rows[] = {
      {"10", "Icon_1", "Shutdown"},    {"20", "Icon_2", "Reboot"},
      {"30", "Icon_3", "Restart"},     {"40", "Icon_5", "Logoff"},
      {"50", "Icon_4", "Exit to DOS"}, {"60", "Icon_6", "Standby"},
      {"70", "Icon_7", "Power-off"},   {"80", "Icon_A", "Screensaver"},
      {"90", "Icon_B", "Restart Shell"},
  };
  for (const auto& row : rows) {
    Desktop pc;
    Store(pc, "ExitType", row.code);
    auto app = pc.start("");
    auto icon = pc.tray().iconOf(app);
    ASSERT_TRUE(icon) << row.code;
    EXPECT_EQ(icon->icon, row.icon) << row.code;
    EXPECT_EQ(icon->tip, row.tip) << row.code;
  }
}

TEST(Tray, AddSendsTheWindows95RecordWithMessageIconAndTip) {
  Desktop pc;
  pc.start("/x:r");
  auto calls = NotifyCalls(pc);
  ASSERT_EQ(calls.size(), 1u);
  // message, cbSize, owner, id, flags, callback, icon, tip
  EXPECT_EQ(calls[0].args[0], "NIM_ADD");
  EXPECT_EQ(calls[0].args[1], "88");
  EXPECT_EQ(calls[0].args[4], "0x7");
  EXPECT_EQ(calls[0].args[5], "0x5f4");
  EXPECT_EQ(calls[0].args[7], "Restart Shell");
}

TEST(Tray, NoIconWithHiddenIconOrImmediateAndNoneAddedLater) {
  for (const char* line : {"/f:h", "/f:h /a:230000", "/n /t:60"}) {
    Desktop pc;
    pc.clock().setLocalTime(10, 0, 0);
    auto app = pc.start(line);
    EXPECT_FALSE(app.ended()) << line;
    EXPECT_TRUE(pc.tray().icons().empty()) << line;
    for (const auto& call : NotifyCalls(pc)) EXPECT_NE(call.args[0], "NIM_ADD") << line;
  }
}

TEST(Tray, ModifyWithoutAnIconIsHarmless) {
  Desktop pc;
  pc.clock().setLocalTime(10, 0, 0);
  auto app = pc.start("/f:h /a:110000");  // arming modifies an icon that was never added
  EXPECT_FALSE(app.ended());
  EXPECT_TRUE(pc.tray().icons().empty());
  EXPECT_FALSE(pc.openBox());
  pc.clock().advance(std::chrono::milliseconds(3599999));
  EXPECT_FALSE(pc.session().end());
  pc.clock().advance(std::chrono::milliseconds(1));  // armed all the same: the exit comes at 11:00
  EXPECT_EQ(pc.session().end(), winsim::EndKind::ShutDown);
  EXPECT_TRUE(pc.tray().icons().empty());
}

TEST(Tray, TheIconBelongsToItsOwnCopy) {
  Desktop pc;
  auto first = pc.start("/e:d");
  auto second = pc.start("/e:l");
  auto a = pc.tray().iconOf(first);
  auto b = pc.tray().iconOf(second);
  ASSERT_TRUE(a && b);
  // Both copies have the module handle 0x00400000, as every program on Windows 95/98: the icons
  // share the identifier and differ by their owner windows.
  EXPECT_EQ(a->id, 0x00400000u);
  EXPECT_EQ(b->id, a->id);
  EXPECT_NE(a->owner, b->owner);
  EXPECT_EQ(a->tip, "Exit to DOS");
  EXPECT_EQ(b->tip, "Logoff");
}

TEST(Tray, HotkeyHeldByAnotherProgramIsNotTaken) {
  Desktop pc;
  pc.holdHotkey(MOD_ALT | MOD_CONTROL, 'X');
  auto app = pc.start("/h");
  EXPECT_FALSE(app.ended());
  EXPECT_TRUE(pc.hotkeys().empty());
  EXPECT_FALSE(pc.openBox());  // a failed registration is not reported
}

TEST(Tray, HotkeyIsNotRegisteredWhileATimedExitIsArmedFromTheStart) {
  Desktop pc;
  pc.clock().setLocalTime(10, 0, 0);
  auto app = pc.start("/h:k /a:120000");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  EXPECT_TRUE(pc.hotkeys().empty());
}
