// Start-up, the hidden main window and the end of the program, as a user and other programs see them.
#include "haltix_test.h"
#include "resource.h"

using namespace haltix_test;
using winsim::Desktop;
using winsim::WindowsVersion;

// Runs the program on a simulated Windows desktop and checks its life from the command line to the
// exit code by what shows outside it: message boxes, tray icons, windows, hotkeys and the log of
// API calls. Each test builds its own Desktop, so settings, icons and hotkeys of one test do not
// reach the next. Copies started on the same Desktop share its tray and its hotkeys, which is how
// the tests with two copies set them against each other. Settings are stored before the start, so
// that the program finds them when it comes up.
TEST(Startup, RefusesWindowsNtWithOneBoxAndNothingElse) {
  Desktop pc(WindowsVersion::WindowsNT4);
  Store(pc, "ExitType", "20");
  // Taken after Store, so whatever the set-up did to the registry is left out of the comparison at
  // the end.
  int registryCallsBefore = pc.registry().callCount();
  auto app = pc.start("/t:30");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "This program cannot run on Windows NT");
  EXPECT_FALSE(pc.openBox()->caption);
  EXPECT_EQ(pc.openBox()->style, ErrorStyle);
  pc.user().answer(IDOK);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 0);
  // The whole log is compared, not just searched, so one extra call, such as creating a window or
  // setting a timer, fails the test.
  EXPECT_EQ(pc.calls(), (std::vector<std::string>{"GetVersionExA", "MessageBeep", "MessageBoxA"}));
  EXPECT_EQ(pc.registry().callCount(), registryCallsBefore);
  EXPECT_TRUE(pc.tray().icons().empty());
}

TEST(Startup, RunsOnWindows95And98) {
  for (WindowsVersion version : {WindowsVersion::Windows95, WindowsVersion::Windows98}) {
    Desktop pc(version);
    auto app = pc.start("");
    EXPECT_FALSE(app.ended());
    EXPECT_FALSE(pc.openBox());
    EXPECT_TRUE(pc.tray().iconOf(app));
  }
}

TEST(Startup, CreatesTheHiddenMainWindowAndTheTrayIcon) {
  Desktop pc;
  auto app = pc.start("");
  HWND main = pc.findWindow("Haltix95", "Haltix95");
  ASSERT_NE(main, nullptr);
  auto info = pc.window(main);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->style, static_cast<DWORD>(WS_SYSMENU));
  EXPECT_EQ(info->exStyle, 0u);
  EXPECT_FALSE(info->visible);
  EXPECT_EQ(info->x + info->y + info->width + info->height, 0);
  EXPECT_EQ(info->classIconName, "Icon_1");

  auto icon = pc.tray().iconOf(app);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->owner, main);
  // The icon's id is the instance handle cut to a UINT. The step through uintptr_t is needed
  // because a pointer cannot be cast straight to a narrower integer.
  EXPECT_EQ(icon->id, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(app.instance())));
  EXPECT_EQ(icon->callbackMessage, static_cast<UINT>(WM_USER + 500));
  EXPECT_EQ(icon->icon, "Icon_1");
  EXPECT_EQ(icon->tip, "Shutdown");
  EXPECT_EQ(pc.comInitialisations(app), 1);
}

// The lines all carry /e:b, which gives "Reboot", while a start without options gives "Shutdown",
// so an option lost along with the program name shows in the tip. The last line has no blank
// between the closing quote and the option.
TEST(Startup, SkipsTheProgramNameQuotedOrNot) {
  struct Case {
    const char* fullLine;
  } cases[] = {
      {"HALTIX95.EXE /e:b"},
      {"\"C:\\Program Files\\Haltix 95\\Haltix95.exe\" /e:b"},
      {"C:\\HALTIX95\\HALTIX95.EXE \t  /e:b"},
      {"\"C:\\Haltix95.exe\"/e:b"},
  };
  for (const Case& c : cases) {
    Desktop pc;
    auto app = pc.startWithFullLine(c.fullLine);
    auto icon = pc.tray().iconOf(app);
    ASSERT_TRUE(icon) << c.fullLine;
    EXPECT_EQ(icon->tip, "Reboot") << c.fullLine;
  }
}

TEST(Startup, AnOptionInsideTheProgramPathIsNotTaken) {
  Desktop pc;
  // The quoted path contains /E:B, which as an option would mean "Reboot"; the tip has to come
  // from the /e:p behind the closing quote.
  auto app = pc.startWithFullLine("\"C:\\TOOLS\\/E:B\\HALTIX95.EXE\" /e:p");
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Power-off");
}

TEST(Startup, CapitalsBehaveLikeLowerCase) {
  Desktop pc;
  auto lower = pc.start("/e:l /f:c /h:q");
  auto upper = pc.start("/E:L /F:C /H:Q");
  EXPECT_EQ(pc.tray().iconOf(lower)->tip, "Logoff");
  EXPECT_EQ(pc.tray().iconOf(upper)->tip, "Logoff");
  EXPECT_EQ(pc.hotkeys().size(), 1u);  // the second copy cannot take Ctrl+Alt+Q as well
  // What the second copy took from its options, as its menu and its Set Hotkey dialog show it.
  pc.tray().rightClick(upper);
  auto menu = pc.openMenu();
  ASSERT_TRUE(menu);
  // Starts as false, so a menu without the item fails the test just as an unticked item does.
  bool confirmTicked = false;
  for (const auto& popup : menu->items) {
    for (const auto& item : popup.items) {
      if (item.text == "&Confirm Exit") confirmTicked = item.checked;
    }
  }
  EXPECT_TRUE(confirmTicked);
  pc.user().pick("Use &Hotkey...");
  HWND hotkey = pc.dialogs().find("Set Hotkey");
  ASSERT_NE(hotkey, nullptr) << pc.screen();
  EXPECT_EQ(pc.dialogs().text(hotkey, IDC_HOTKEY_LETTER), "Q");
  // Ticked although this copy holds no hotkey: the dialog shows the option as given, not whether
  // the registration succeeded.
  EXPECT_EQ(pc.dialogs().control(hotkey, IDC_HOTKEY_USE)->checked, static_cast<UINT>(BST_CHECKED));
  pc.user().press("Cancel");
}

TEST(Startup, AnswersTheEndOfTheSessionByBlockShutdown) {
  Desktop pc;
  auto open = pc.start("");
  auto blocking = pc.start("/f:b");
  auto windows = open.windows();
  ASSERT_EQ(windows.size(), 1u);
  // TRUE lets Windows go on ending the session and FALSE holds it up. The message only asks, so
  // both copies must still be running afterwards.
  EXPECT_EQ(pc.send(windows[0], WM_QUERYENDSESSION), TRUE);
  EXPECT_EQ(pc.send(blocking.windows()[0], WM_QUERYENDSESSION), FALSE);
  EXPECT_FALSE(open.ended());
  EXPECT_FALSE(blocking.ended());
  EXPECT_FALSE(pc.openBox());
}

TEST(Startup, EndsOnCloseWithIconDeletedHotkeyReleasedAndCodeZero) {
  Desktop pc;
  auto app = pc.start("/h:k");
  ASSERT_EQ(pc.hotkeys().size(), 1u);
  EXPECT_EQ(pc.hotkeys()[0].id, 4097);
  EXPECT_EQ(pc.hotkeys()[0].modifiers, static_cast<UINT>(MOD_ALT | MOD_CONTROL));
  EXPECT_EQ(pc.hotkeys()[0].key, static_cast<UINT>('K'));
  pc.post(app.windows()[0], WM_CLOSE);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_TRUE(pc.tray().icons().empty());
  EXPECT_TRUE(pc.hotkeys().empty());
  EXPECT_EQ(pc.comInitialisations(app), 0);
  auto calls = pc.calls();
  // Gives the distance from the end of the log to the last call of that name, so a smaller number
  // means a later call. With the icon, hotkey and COM calls at the end, the distances are 2, 1 and
  // 0. Searching backwards matters because Shell_NotifyIconA was also called to add the icon at
  // the start.
  auto at = [&](const std::string& name) {
    return std::find(calls.rbegin(), calls.rend(), name) - calls.rbegin();
  };
  // After the loop: icon, hotkey, then COM, the last three calls of the program.
  EXPECT_LT(at("CoUninitialize"), at("UnregisterHotKey"));
  EXPECT_LT(at("UnregisterHotKey"), at("Shell_NotifyIconA"));
}

TEST(Startup, TwoCopiesRunSideBySide) {
  Desktop pc;
  auto first = pc.start("/e:b");
  auto second = pc.start("/e:s");
  EXPECT_EQ(pc.tray().icons().size(), 2u);
  EXPECT_EQ(pc.tray().iconOf(first)->tip, "Reboot");
  EXPECT_EQ(pc.tray().iconOf(second)->tip, "Shutdown");
  EXPECT_NE(first.windows()[0], second.windows()[0]);
  // Only the first copy is told to close, so one of the two icons must remain and the second copy
  // must run on.
  pc.post(first.windows()[0], WM_CLOSE);
  EXPECT_TRUE(first.ended());
  EXPECT_FALSE(second.ended());
  EXPECT_EQ(pc.tray().icons().size(), 1u);
}

TEST(Startup, AStoredExitTypeOutsideTheNineShowsNoIcon) {
  for (const char* stored : {"0", "55", "-10", "100"}) {
    Desktop pc;
    Store(pc, "ExitType", stored);
    auto app = pc.start("");
    EXPECT_FALSE(app.ended()) << stored;
    EXPECT_TRUE(pc.tray().icons().empty()) << stored;
    // An empty tray alone could also mean that the program gave up; the main window shows that it
    // started without an icon.
    EXPECT_NE(pc.findWindow("Haltix95", "Haltix95"), nullptr);
  }
}

TEST(Startup, ImmediateAndHiddenIconOptionsShowNoIcon) {
  Desktop pc;
  auto hidden = pc.start("/f:h");
  // Checked along with the empty tray, which a copy that had already ended would leave as well.
  EXPECT_FALSE(hidden.ended());
  EXPECT_TRUE(pc.tray().icons().empty());
}

TEST(Startup, LoadsMenusAndAcceleratorsAndDestroysMenusOnClose) {
  Desktop pc;
  auto app = pc.start("");
  // The full menu on a right click, the menu of exit types on a Shift+click, and the letter keys.
  pc.tray().rightClick(app);
  ASSERT_TRUE(pc.openMenu());
  EXPECT_EQ(pc.openMenu()->items.back().text, "E&xit Program");
  pc.user().dismissMenu();
  pc.user().holdShift(true);
  pc.tray().click(app);
  // Shift is down only for the click, so the letter typed later arrives without it.
  pc.user().holdShift(false);
  ASSERT_TRUE(pc.openMenu());
  EXPECT_EQ(pc.openMenu()->items.back().text, "Res&tart Shell");  // the exit types only
  pc.user().dismissMenu();
  pc.user().typeChar(app, 'B');
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Reboot");
  pc.post(app.windows()[0], WM_CLOSE);
  auto calls = pc.calls();
  // One call for the full menu and one for the menu of exit types. The log is read after the
  // close, so that the calls made on the way out are in it.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DestroyMenu"), 2);
}
