// The tray icon as the user meets it: clicks, the Shift+click and right-click menus with their marks
// and greying, the commands chosen there and through the letter keys.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "haltix_test.h"
#include "resource.h"
#include "winsim/machine.h"

using namespace haltix_test;
using winsim::Desktop;
using winsim::EndKind;
using winsim::MenuItemInfo;
using std::chrono::seconds;

namespace {

using Texts = std::vector<std::string>;

void CollectItems(const std::vector<MenuItemInfo>& items, const std::function<bool(const MenuItemInfo&)>& wanted,
                  Texts& texts) {
  for (const MenuItemInfo& item : items) {
    if (!item.separator && wanted(item)) texts.push_back(item.text);
    CollectItems(item.items, wanted, texts);
  }
}

// The items of the open menu (popups' items included) that carry a check mark.
Texts Marked(const Desktop& pc) {
  Texts texts;
  if (auto menu = pc.openMenu()) CollectItems(menu->items, [](const MenuItemInfo& i) { return i.checked; }, texts);
  return texts;
}

// The items at the menu's top level that are greyed.
Texts Greyed(const Desktop& pc) {
  Texts texts;
  if (auto menu = pc.openMenu()) {
    for (const MenuItemInfo& item : menu->items) {
      if (!item.separator && item.grayed) texts.push_back(item.text);
    }
  }
  return texts;
}

// The right-click menu's marks and greying as the user sees them, the menu closed again after.
struct MenuSeen {
  Texts marked;
  Texts greyed;
};

MenuSeen LookAtFullMenu(Desktop& pc, const winsim::App& app) {
  pc.tray().rightClick(app);
  MenuSeen seen{Marked(pc), Greyed(pc)};
  pc.user().dismissMenu();
  return seen;
}

// The tip of the program's last change of its icon.
std::string LastTipTold(const Desktop& pc) {
  std::string tip;
  for (const auto& call : pc.log()) {
    if (call.function == "Shell_NotifyIconA" && call.args[0] == "NIM_MODIFY") tip = call.args.back();
  }
  return tip;
}

void ShiftClick(Desktop& pc, const winsim::App& app) {
  pc.user().holdShift(true);
  pc.tray().click(app);
  pc.user().holdShift(false);
}

// Every item of the full menu's top level but the three that stay usable while a timed exit runs.
const Texts AllButTheLastThree = {"Sh&utdown", "Re&boot",   "&Restart",       "Exit to &DOS",
                                  "&Logoff",   "&Power-off", "&Standby",       "S&creensaver",
                                  "Res&tart Shell", "&Options", "To&ggles"};

}  // namespace

TEST(TrayMenu, ClicksPerformOnceBySingleOrDoubleClickSetting) {
  // The exit is the screensaver's start; Confirm asks first and shows which press performed.
  const struct {
    const char* line;
    bool doubleClick;
    int performed;
  } cases[] = {
      {"/x:s /f:c", false, 1},      {"/x:s /f:c", true, 1},  // on the first press only
      {"/x:s /f:c /f:d", false, 0}, {"/x:s /f:c /f:d", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.doubleClick ? ", double click" : ", click"));
    Desktop pc;
    auto app = pc.start(c.line);
    pc.user().willAnswer({IDYES, IDYES});
    if (c.doubleClick) {
      pc.tray().doubleClick(app);
    } else {
      pc.tray().click(app);
    }
    EXPECT_EQ(pc.boxes().size(), static_cast<size_t>(c.performed));
    EXPECT_EQ(pc.session().screensaverStarts(), c.performed);
    EXPECT_FALSE(app.ended());
  }
}

TEST(TrayMenu, ShiftClickThenRebootChoosesShowsAndPerformsIt) {
  const struct {
    const char* line;
    std::vector<int> answers;
    std::optional<EndKind> end;
  } cases[] = {
      {"", {}, EndKind::Reboot},
      {"/f:c", {IDYES}, EndKind::Reboot},
      {"/f:c", {IDNO}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.line + "' answered " + std::to_string(c.answers.size()));
    Desktop pc;
    auto app = pc.start(c.line);
    ShiftClick(pc, app);
    auto menu = pc.openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items.size(), 10u);  // the nine exit types and their separator, nothing else
    EXPECT_EQ(Marked(pc), Texts{"Sh&utdown"});
    pc.user().pick("Re&boot");
    // The icon shows the new type before the exit (a reboot takes the icon with the session).
    EXPECT_EQ(LastTipTold(pc), "Reboot");
    for (int answer : c.answers) {
      ASSERT_TRUE(pc.openBox());
      EXPECT_EQ(pc.openBox()->text, "Are you sure you want to exit ?");
      EXPECT_EQ(pc.tray().iconOf(app)->icon, "Icon_2");
      pc.user().answer(answer);
    }
    EXPECT_EQ(pc.boxes().size(), c.answers.size());
    EXPECT_EQ(pc.session().end(), c.end);
    if (!c.end) {
      EXPECT_EQ(pc.tray().iconOf(app)->tip, "Reboot");
    }
  }
}

TEST(TrayMenu, RightClickMenuMarksTheTypeAndTheTogglesAndGreysWhileArmed) {
  const struct {
    const char* stored;  // "name=value" or empty
    const char* line;
    bool armedByClick;
    Texts marked;
    Texts greyed;
  } cases[] = {
      {"", "", false, {"Sh&utdown", "&Exit on Single Click"}, {}},
      {"", "/e:b /f:f /f:e /f:b /f:c /f:d", false,
       {"Re&boot", "Block Shutd&own", "&Confirm Exit", "Eject Removable &Media", "&Force Exit"}, {}},
      {"ForceFlag=2", "/e:l", false, {"&Logoff", "&Force Exit", "&Exit on Single Click"}, {}},
      {"", "/x:s /t:600", true, {"S&creensaver", "&Exit on Single Click"}, AllButTheLastThree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " '" + c.line + "'");
    Desktop pc;
    std::string stored = c.stored;
    if (!stored.empty()) Store(pc, stored.substr(0, stored.find('=')), stored.substr(stored.find('=') + 1));
    auto app = pc.start(c.line);
    if (c.armedByClick) pc.tray().click(app);
    MenuSeen seen = LookAtFullMenu(pc, app);
    EXPECT_EQ(seen.marked, c.marked);
    EXPECT_EQ(seen.greyed, c.greyed);
  }
}

TEST(TrayMenu, WhileArmedTheShortMenuIsGreyAndAbortingEnablesBothMenusAgain) {
  Desktop pc;
  auto app = pc.start("/x:s /t:600");
  pc.tray().click(app);
  ASSERT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  ShiftClick(pc, app);
  EXPECT_EQ(Greyed(pc), (Texts{"Sh&utdown", "Re&boot", "&Restart", "Exit to &DOS", "&Logoff", "&Power-off",
                               "&Standby", "S&creensaver", "Res&tart Shell"}));
  pc.user().dismissMenu();
  pc.tray().click(app);  // aborts
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
  EXPECT_EQ(LookAtFullMenu(pc, app).greyed, Texts{});
  ShiftClick(pc, app);
  EXPECT_EQ(Greyed(pc), Texts{});
  pc.user().dismissMenu();
  pc.clock().advance(seconds(700));
  EXPECT_EQ(pc.session().screensaverStarts(), 0);
}

TEST(TrayMenu, AClickArmsTheTimedExitAndTheNextAbortsIt) {
  Desktop pc;
  auto app = pc.start("/x:s /t:30 /h:k");
  pc.tray().click(app);
  EXPECT_EQ(pc.tray().iconOf(app)->icon, "Icon_9");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  EXPECT_TRUE(pc.hotkeys().empty());
  pc.clock().advance(seconds(10));
  pc.tray().click(app);
  EXPECT_EQ(pc.tray().iconOf(app)->icon, "Icon_A");
  EXPECT_EQ(pc.hotkeys().size(), 1u);
  pc.clock().advance(seconds(60));
  EXPECT_EQ(pc.session().screensaverStarts(), 0);
  pc.tray().click(app);  // armed afresh, and this time it runs out
  pc.clock().advance(seconds(30));
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
}

TEST(TrayMenu, ScreensaverChosenWhileForcedDropsForce) {
  Desktop pc;
  auto app = pc.start("/f:f");
  pc.tray().rightClick(app);
  pc.user().pick("S&creensaver");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");  // the icon changed first
  EXPECT_EQ(pc.openBox()->text, "Screensaver cannot be forced");
  EXPECT_EQ(pc.openBox()->style, ErrorStyle);
  pc.user().answer(IDOK);
  EXPECT_EQ(LookAtFullMenu(pc, app).marked, (Texts{"S&creensaver", "&Exit on Single Click"}));

  pc.tray().rightClick(app);
  pc.user().pick("&Force Exit");  // switched on while the screensaver is chosen
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Screensaver cannot be forced");
  pc.user().answer(IDOK);
  EXPECT_EQ(LookAtFullMenu(pc, app).marked, (Texts{"S&creensaver", "&Exit on Single Click"}));
  EXPECT_EQ(pc.boxes().size(), 2u);
}

TEST(TrayMenu, HideTrayIconAsksAndOnYesTheIconGoesWhileTheHotkeyStays) {
  Desktop pc;
  auto app = pc.start("/x:s /h:k");
  for (int answer : {IDNO, IDYES}) {
    pc.tray().rightClick(app);
    pc.user().pick("Hide Tray &Icon...");
    ASSERT_TRUE(pc.openBox());
    EXPECT_EQ(pc.openBox()->text, "Are you sure you want to hide the tray icon ?");
    EXPECT_EQ(pc.openBox()->caption, "Confirm");
    EXPECT_EQ(pc.openBox()->style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL));
    EXPECT_EQ(pc.openBox()->owner, nullptr);
    pc.user().answer(answer);
    EXPECT_EQ(pc.tray().iconOf(app).has_value(), answer == IDNO);
  }
  EXPECT_FALSE(app.ended());
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_TRUE(pc.tray().icons().empty());
}

TEST(TrayMenu, ExitProgramEndsWithCodeZeroAndReleasesEverything) {
  Desktop pc;
  auto app = pc.start("/h:z");
  pc.tray().rightClick(app);
  pc.user().pick("E&xit Program");
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_TRUE(pc.tray().icons().empty());
  EXPECT_TRUE(pc.hotkeys().empty());
}

// After a Shift+click menu closed without a choice, or after its choice was answered No, no later
// command performs the exit: not a toggle of the full menu, not a letter key, not the end of a
// timed exit.
TEST(TrayMenu, OnlyTheShortMenusOwnChoicePerformsTheExit) {
  const struct {
    const char* name;
    std::function<void(Desktop&, const winsim::App&)> next;
  } nextCommands[] = {
      {"Block Shutdown from the full menu",
       [](Desktop& pc, const winsim::App& app) {
         pc.tray().rightClick(app);
         pc.user().pick("Block Shutd&own");
       }},
      {"the letter O", [](Desktop& pc, const winsim::App& app) { pc.user().typeChar(app, 'O'); }},
      {"a timed exit armed and aborted",
       [](Desktop& pc, const winsim::App& app) {
         pc.tray().click(app);
         pc.tray().click(app);
       }},
  };
  for (bool chose : {false, true}) {
    for (const auto& next : nextCommands) {
      SCOPED_TRACE(std::string(chose ? "Standby chosen and declined, then " : "menu dismissed, then ") + next.name);
      Desktop pc;
      auto app = pc.start("/x:s /t:600");
      ShiftClick(pc, app);  // the timer mode is only armed by a plain click
      if (chose) {
        pc.tray().rightClick(app);  // Confirm on, so that the choice can be declined
        pc.user().pick("&Confirm Exit");
        ShiftClick(pc, app);
        pc.user().willAnswer({IDNO});
        pc.user().pick("&Standby");
        EXPECT_EQ(pc.boxes().size(), 1u);
        pc.tray().rightClick(app);
        pc.user().pick("&Confirm Exit");  // off again, so that an exit would show
      } else {
        pc.user().dismissMenu();
      }
      size_t boxes = pc.boxes().size();
      next.next(pc, app);
      EXPECT_EQ(pc.boxes().size(), boxes);
      EXPECT_TRUE(pc.session().powerRequests().empty());
      EXPECT_EQ(pc.session().screensaverStarts(), 0);
      EXPECT_FALSE(app.ended());
    }
  }
}

TEST(TrayMenu, LetterKeysChooseAsTheMenuDoesTheFirstEntryWinning) {
  const struct {
    char key;
    const char* tip;
  } cases[] = {
      {'U', "Shutdown"},  {'B', "Reboot"}, {'R', "Restart"},       {'D', "Exit to DOS"}, {'L', "Logoff"},
      {'P', "Power-off"}, {'S', "Standby"}, {'T', "Restart Shell"}, {'C', "Screensaver"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Desktop pc;
    Store(pc, "ExitType", "20");
    auto app = pc.start("");
    pc.user().typeChar(app, c.key);
    EXPECT_EQ(pc.tray().iconOf(app)->tip, c.tip);
    EXPECT_TRUE(pc.dialogs().open().empty());  // S, C and T never reach their later entries
  }
}

TEST(TrayMenu, LetterKeysTogglePlainCharactersOnly) {
  Desktop pc;
  Store(pc, "EjectFlag", "2");
  auto app = pc.start("");
  pc.user().typeChar(app, 'b');  // lower case: no entry
  pc.user().typeChar(app, 'x');
  EXPECT_FALSE(app.ended());
  pc.user().typeChar(app, 'M');  // Eject Removable Media: 2 counts as on, so it goes off
  pc.user().typeChar(app, 'O');  // Block Shutdown
  pc.user().typeChar(app, 'E');  // Exit on Single Click
  EXPECT_EQ(LookAtFullMenu(pc, app).marked, (Texts{"Sh&utdown", "Block Shutd&own"}));
  EXPECT_EQ(pc.send(app.windows()[0], WM_QUERYENDSESSION), FALSE);
  pc.user().typeChar(app, 'M');
  EXPECT_EQ(LookAtFullMenu(pc, app).marked, (Texts{"Sh&utdown", "Block Shutd&own", "Eject Removable &Media"}));
}

// While a timed exit is armed the letter keys do only what the greyed menu still offers.
TEST(TrayMenu, WhileArmedOnlyTheUngreyedCommandsActByTheirKeys) {
  Desktop pc;
  auto app = pc.start("/x:s /t:600 /h:k");
  pc.tray().click(app);
  for (char key : {'B', 'F', 'M', 'O', 'E', 'H', 'I', 'N'}) pc.user().typeChar(app, key);
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_FALSE(pc.openBox());
  EXPECT_TRUE(pc.hotkeys().empty());
  pc.tray().click(app);  // aborted: the type and the toggles are as they were
  EXPECT_EQ(LookAtFullMenu(pc, app).marked, (Texts{"S&creensaver", "&Exit on Single Click"}));
  pc.tray().click(app);
  pc.user().typeChar(app, 'X');  // Exit Program stays usable
  EXPECT_TRUE(app.ended());
}

// Only the letter keys are held back while armed: a command that another program posts (or a
// menu item that stays enabled) is carried out as always.
TEST(TrayMenu, WhileArmedACommandThatIsNoKeyIsCarriedOut) {
  Desktop pc;
  auto app = pc.start("/x:s /t:600");
  pc.tray().click(app);
  pc.post(app.windows()[0], WM_COMMAND, CMD_TIMEDEXIT);
  EXPECT_TRUE(pc.dialogs().find("Timed Exit Options"));
  pc.user().press("Cancel");
  pc.post(app.windows()[0], WM_COMMAND, CMD_EJECT);
  pc.tray().click(app);  // aborted
  EXPECT_EQ(LookAtFullMenu(pc, app).marked,
            (Texts{"S&creensaver", "Eject Removable &Media", "&Exit on Single Click"}));
}

// A stored ExitType is posted back as a command when a timed exit ends; a number that is another
// command's id must not act as that command.
TEST(TrayMenu, AStoredTypeThatIsACommandIdIsNotRunWhenATimedExitEnds) {
  for (const char* stored : {"130", "220", "160"}) {
    SCOPED_TRACE(stored);
    Desktop pc;
    Store(pc, "ExitType", stored);
    auto app = pc.start("/h:k /t:5");
    ASSERT_TRUE(pc.tray().icons().empty());  // no icon for a code outside the nine
    pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
    pc.clock().advance(seconds(5));
    EXPECT_FALSE(app.ended());
    EXPECT_FALSE(pc.openBox());
    EXPECT_TRUE(pc.dialogs().open().empty());
    EXPECT_EQ(pc.hotkeys().size(), 1u);
  }
}

TEST(TrayMenu, MenusOpenedAgainAndAgainLeaveOneWorkingProgram) {
  Desktop pc;
  auto app = pc.start("/x:s");
  pc.tray().rightClick(app);
  pc.tray().rightClick(app);  // the click outside closes the first menu, and a new one opens
  ShiftClick(pc, app);
  pc.tray().rightClick(app);
  ASSERT_TRUE(pc.openMenu());
  pc.user().pick("&Confirm Exit");
  EXPECT_EQ(pc.session().screensaverStarts(), 0);
  EXPECT_FALSE(pc.openBox());
  pc.user().willAnswer({IDYES});
  pc.tray().click(app);
  EXPECT_EQ(pc.boxes().size(), 1u);
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_FALSE(app.ended());
}

// Either menu: the program's window is brought to the front, the menu opens where the pointer is
// (as another program reads the pointer), with flags 0 and the main window as owner, and a WM_NULL
// is posted to the main window right after the menu returns.
TEST(TrayMenu, EachMenuOpensInFrontAtThePointerAndIsFollowedByWmNull) {
  for (bool shortMenu : {false, true}) {
    SCOPED_TRACE(shortMenu ? "Shift+click" : "right click");
    Desktop pc;
    auto app = pc.start("");
    const std::string main = [&] {
      char text[32];
      std::snprintf(text, sizeof text, "0x%llx",
                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(app.windows()[0])));
      return std::string(text);
    }();
    const std::size_t before = pc.log().size();
    if (shortMenu) {
      ShiftClick(pc, app);
    } else {
      pc.tray().rightClick(app);
    }
    auto menu = pc.openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->owner, app.windows()[0]);
    auto pointer = pc.startProbe([] {
      POINT point{};
      GetCursorPos(&point);
      return static_cast<int>(point.x * 10000 + point.y);
    });
    auto shown = pc.window(menu->window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->x * 10000 + shown->y, pointer.exitCode());
    pc.user().dismissMenu();

    // The calls of the popup sequence, in order, from the click on.
    std::vector<std::string> sequence;
    std::string menuHandle;
    auto log = pc.log();
    for (std::size_t i = before; i < log.size(); ++i) {
      const auto& call = log[i];
      if (call.function == "SetForegroundWindow" || call.function == "TrackPopupMenuEx" ||
          (call.function == "PostMessageA" && call.args.at(1) == "0x0")) {
        std::string line = call.function;
        for (const auto& arg : call.args) line += " " + arg;
        sequence.push_back(line);
        if (call.function == "TrackPopupMenuEx") menuHandle = call.args.at(0);
      }
    }
    ASSERT_FALSE(menuHandle.empty());
    EXPECT_EQ(sequence, (std::vector<std::string>{
                            "SetForegroundWindow " + main,
                            "TrackPopupMenuEx " + menuHandle + " 0x0 " + std::to_string(shown->x) +
                                " " + std::to_string(shown->y) + " " + main,
                            "PostMessageA " + main + " 0x0 0x0 0x0"}));
    // The menu shown is the one of its click: the short one has the exit types only.
    auto items = pc.menu(reinterpret_cast<HMENU>(std::stoull(menuHandle, nullptr, 16)));
    EXPECT_EQ(items.size(), shortMenu ? 10u : 18u);
  }
}

// The five toggles store exactly 0 or 1, whatever the stored value they start from: a stored 5,
// chosen twice, is saved as 1.
TEST(TrayMenu, TogglesStoreExactlyZeroOrOne) {
  const struct {
    const char* name;
    const char* item;
  } toggles[] = {
      {"ClickFlag", "&Exit on Single Click"}, {"ForceFlag", "&Force Exit"},
      {"EjectFlag", "Eject Removable &Media"}, {"BlockFlag", "Block Shutd&own"},
      {"ConfirmFlag", "&Confirm Exit"},
  };
  for (const auto& toggle : toggles) {
    for (int times : {1, 2}) {
      SCOPED_TRACE(std::string(toggle.name) + " chosen " + std::to_string(times) + " times");
      Desktop pc;
      Store(pc, toggle.name, "5");
      auto app = pc.start("");
      for (int i = 0; i < times; ++i) {
        pc.tray().rightClick(app);
        pc.user().pick(toggle.item);
      }
      EXPECT_EQ(SavedSettings(pc, app)[toggle.name], times == 1 ? "0" : "1");
    }
  }
}

// The short menu's choice is performed also when choosing it opens a box first: Screensaver while
// Force is on tells "Screensaver cannot be forced", and its start follows the answer.
TEST(TrayMenu, AShortMenuChoiceThatOpensABoxIsStillPerformed) {
  Desktop pc;
  auto app = pc.start("/f:f");
  ShiftClick(pc, app);
  pc.user().pick("S&creensaver");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Screensaver cannot be forced");
  EXPECT_EQ(pc.session().screensaverStarts(), 0);  // not before the answer
  pc.user().answer(IDOK);
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
  EXPECT_EQ(LookAtFullMenu(pc, app).marked, (Texts{"S&creensaver", "&Exit on Single Click"}));
  pc.tray().click(app);  // the next click performs it again, unforced and without a box
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(pc.session().screensaverStarts(), 2);
}
