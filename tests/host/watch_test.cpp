// Exit when a program ends: the dialog of other programs' windows, the watch on the chosen one,
// "/p:TEXT" at start-up, and "/?" for the option list, each as a user's session.
#include <algorithm>
#include <string>
#include <vector>

#include "haltix_test.h"
#include "resource.h"
#include "winsim/machine.h"

using namespace haltix_test;
using namespace std::chrono_literals;
using winsim::App;
using winsim::AppSpec;
using winsim::AppWindow;
using winsim::Desktop;
using winsim::EndKind;
using winsim::SimApp;

namespace {

// The text is matched with its ampersand and dots, exactly as the resource test expects it at
// position 0.11.5, so a reworded menu item has to change in both places.
constexpr const char* WatchItem = "Exit &When Program Ends...";

// Another program with one visible window of this title.
SimApp StartProgram(Desktop& pc, const std::string& title, const std::string& path = "C:\\APPS\\APP.EXE") {
  // The third field of AppWindow makes the window visible. The path is the same for every program
  // unless a test passes its own, so programs on one desktop are told apart by their titles.
  AppSpec behaviour;
  behaviour.commandLine = path;
  behaviour.windows = {AppWindow{"AppWindow", title, true, false}};
  return pc.apps().start(behaviour);
}

// Goes through the tray icon's menu, so it suits only copies that have an icon, not those started
// with "/n". The handle is null when no dialog opened. Callers keep it to check later that the
// same dialog is still there.
HWND OpenWatchDialog(Desktop& pc, const App& app) {
  pc.tray().rightClick(app);
  pc.user().pick(WatchItem);
  return pc.dialogs().find(DLG_WATCH);
}

// Opens the dialog and chooses the program by its title, then OK.
void WatchFromDialog(Desktop& pc, const App& app, const std::string& title) {
  // A failed ASSERT leaves only this helper, not the test that called it: the test runs on and
  // fails at its own checks of the tip.
  HWND dialog = OpenWatchDialog(pc, app);
  ASSERT_NE(dialog, nullptr);
  pc.user().choose(dialog, IDC_WATCH_LIST, title);
  pc.user().press("OK");
}

// A missing icon gives a text of its own instead of an empty optional being read, so a test can
// also expect "(no icon)", as the "/n" row of the option table does.
std::string TipOf(Desktop& pc, const App& app) {
  auto icon = pc.tray().iconOf(app);
  return icon ? icon->tip : "(no icon)";
}

// The same for the icon's resource name: "Icon_9" while a watch is armed, "Icon_1" when idle with
// the default exit type.
std::string IconOf(Desktop& pc, const App& app) {
  auto icon = pc.tray().iconOf(app);
  return icon ? icon->icon : "(no icon)";
}

// Counts over the whole log of this desktop, not since the last call. Tests that need "no further
// calls" take the count first and compare it later. The log is kept in one local so that both
// iterators belong to the same container.
int Calls(const Desktop& pc, const std::string& function) {
  auto log = pc.log();
  return static_cast<int>(std::count_if(log.begin(), log.end(),
                                        [&](const auto& call) { return call.function == function; }));
}

// A value that was never stored reads as "(none)", so it cannot be mistaken for one stored as an
// empty text.
std::string Stored(Desktop& pc, const std::string& name) {
  auto value = pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, name);
  return value ? value->text() : "(none)";
}

}  // namespace

TEST(WatchDialog, ListsTheTitledVisibleWindowsOfOtherPrograms) {
  Desktop pc;
  StartProgram(pc, "Render - Studio");
  AppSpec hidden;
  hidden.windows = {AppWindow{"Hidden", "Invisible helper", false, false}};
  pc.apps().start(hidden);
  StartProgram(pc, "");  // no title
  StartProgram(pc, "Untitled - Notepad");
  auto app = pc.start("/z");
  auto other = pc.start("/z /e:b");  // another copy: its windows are hidden

  HWND dialog = OpenWatchDialog(pc, app);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(pc.window(dialog)->title, "Exit when a program ends");
  EXPECT_EQ(pc.window(dialog)->owner, pc.findWindow("Haltix95", "Haltix95"));
  // Neither the desktop ("Program Manager") nor the taskbar, in the order the system lists them:
  // the z-order, the window in front (the one started last) first.
  EXPECT_EQ(pc.dialogs().items(dialog, IDC_WATCH_LIST),
            (std::vector<std::string>{"Untitled - Notepad", "Render - Studio"}));
  EXPECT_EQ(pc.dialogs().selection(dialog, IDC_WATCH_LIST), -1);
  std::vector<std::string> controls;
  for (const auto& control : pc.dialogs().controls(dialog)) {
    controls.push_back(control.className + " " + control.text);
  }
  EXPECT_EQ(controls, (std::vector<std::string>{"ListBox ", "Button OK", "Button Cancel"}));
  EXPECT_FALSE(other.ended());
}

// A title longer than the list is wide can be scrolled to its end: the horizontal scroll bar
// shows and reaches the end of the widest title (not only the first), measured in the list's font.
// Titles that all fit show no bar.
TEST(WatchDialog, LongTitlesCanBeScrolledToTheirEnd) {
  const std::string longTitle =
      "Quarterly figures for the northern region, final version - Spreadsheet Editor";
  {
    Desktop pc;
    StartProgram(pc, "Render - Studio");
    StartProgram(pc, longTitle);
    auto app = pc.start("/z");
    HWND dialog = OpenWatchDialog(pc, app);
    ASSERT_NE(dialog, nullptr);
    const int width = pc.dialogs().textWidth(dialog, IDC_WATCH_LIST, longTitle);
    ASSERT_GT(width, pc.window(pc.dialogs().control(dialog, IDC_WATCH_LIST)->handle)->width);  // too wide
    auto scroll = pc.dialogs().horizontalScroll(dialog, IDC_WATCH_LIST);
    ASSERT_TRUE(scroll) << "no horizontal scroll bar";
    EXPECT_GE(*scroll, width);
    EXPECT_LE(*scroll, width + 8);  // to the end of the title, not far beyond
  }
  Desktop pc;
  StartProgram(pc, "Render - Studio");
  auto app = pc.start("/z");
  HWND dialog = OpenWatchDialog(pc, app);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(pc.dialogs().horizontalScroll(dialog, IDC_WATCH_LIST));
}

TEST(WatchDialog, EscapeCloseBoxAndCancelArmNothing) {
  for (const char* how : {"escape", "close box", "Cancel"}) {
    Desktop pc;
    StartProgram(pc, "Render - Studio");
    auto app = pc.start("/z");
    HWND dialog = OpenWatchDialog(pc, app);
    // A program is chosen first on purpose: if one of these ways out acted like OK, a watch would
    // be armed and the tip would change.
    pc.user().choose(dialog, IDC_WATCH_LIST, "Render - Studio");
    // Wrapped in a std::string because comparing two char pointers would compare addresses, not
    // words.
    if (std::string(how) == "escape") {
      pc.user().key("escape");
    } else if (std::string(how) == "close box") {
      pc.user().closeBox(dialog);
    } else {
      pc.user().press("Cancel");
    }
    EXPECT_EQ(pc.dialogs().find(DLG_WATCH), nullptr) << how;
    EXPECT_EQ(TipOf(pc, app), "Shutdown") << how;
    // The process was not even opened, so there is no handle to give back.
    EXPECT_EQ(Calls(pc, "OpenProcess"), 0) << how;
  }
}

// Enter has to take the same path as the OK button, so both run through the same checks. The
// dialog must survive the refusal and then accept a real choice.
TEST(WatchDialog, OkWithNothingChosenAsksForAProgramAndStays) {
  for (const char* how : {"OK", "enter"}) {
    Desktop pc;
    StartProgram(pc, "Render - Studio");
    auto app = pc.start("/z");
    HWND dialog = OpenWatchDialog(pc, app);
    if (std::string(how) == "OK") {
      pc.user().press("OK");
    } else {
      pc.user().key("enter");
    }
    auto box = pc.openBox();
    // The box is an optional and is dereferenced below, so the test has to stop here when there is
    // none.
    ASSERT_TRUE(box) << how;
    EXPECT_EQ(box->text, "Please choose a program from the list");
    EXPECT_EQ(box->style, ErrorStyle);
    pc.user().answer(IDOK);
    // The same handle as before: the dialog was kept, not closed and opened anew.
    EXPECT_EQ(pc.dialogs().find(DLG_WATCH), dialog) << how;
    EXPECT_EQ(TipOf(pc, app), "Shutdown");
    pc.user().choose(dialog, IDC_WATCH_LIST, "Render - Studio");
    pc.user().press("OK");
    EXPECT_EQ(TipOf(pc, app), "Waiting for Render - Studio") << how;
  }
}

TEST(Watch, ThePickedProgramEndsAndTheExitFollows) {
  Desktop pc;
  auto studio = StartProgram(pc, "Render - Studio");
  // The options set up what is checked later: "/h:j" gives a hotkey that arming can release, and
  // "/e:b" makes the exit a reboot, which differs from the default shutdown.
  auto app = pc.start("/z /h:j /e:b");
  // Without this check the empty hotkey list further down would also pass if the hotkey had never
  // been registered.
  ASSERT_EQ(pc.hotkeys().size(), 1u);
  WatchFromDialog(pc, app, "Render - Studio");

  EXPECT_EQ(pc.dialogs().find(DLG_WATCH), nullptr);
  EXPECT_EQ(IconOf(pc, app), "Icon_9");
  EXPECT_EQ(TipOf(pc, app), "Waiting for Render - Studio");
  EXPECT_TRUE(pc.hotkeys().empty());  // released while armed
  // The log is held in a local so that the iterator found in it stays valid for the checks that
  // follow.
  auto opened = pc.log();
  auto open = std::find_if(opened.begin(), opened.end(), [](const auto& c) { return c.function == "OpenProcess"; });
  ASSERT_NE(open, opened.end());
  EXPECT_EQ(open->args[0], "0x100000");  // for synchronisation only
  // The menus are grey as for any armed timed exit.
  pc.tray().rightClick(app);
  auto menu = pc.openMenu();
  ASSERT_TRUE(menu);
  // Position 11 follows the ten exit-type rows (0 to 9) and a separator (10). An item added above
  // it in the menu template shifts this index.
  EXPECT_TRUE(menu->items[11].grayed);  // Options
  pc.user().dismissMenu();

  pc.clock().advance(1h);  // it runs on: nothing happens
  EXPECT_FALSE(pc.session().end());
  EXPECT_EQ(TipOf(pc, app), "Waiting for Render - Studio");
  EXPECT_GE(Calls(pc, "WaitForSingleObject"), 3600);  // one look a second, none of them waits

  pc.apps().end(studio);
  // The program is looked at once a second, so one second after its end is enough for the watch to
  // notice.
  pc.clock().advance(1s);
  EXPECT_EQ(pc.session().end(), EndKind::Reboot);
  // The handle opened for the watch is closed on the way to the exit too, not only when a watch is
  // stopped.
  EXPECT_EQ(pc.apps().openHandles(app), 0);
}

TEST(Watch, WithTheWarningTheCountdownComesFirstAndAbortStopsEverything) {
  Desktop pc;
  auto studio = StartProgram(pc, "Render - Studio");
  // The 60 seconds belong to the timeout, which is not armed here. Only the five-second warning
  // applies to the watch.
  auto app = pc.start("/z /t:60 /w:5");  // timeout mode with a five-second warning
  WatchFromDialog(pc, app, "Render - Studio");
  pc.apps().end(studio);
  pc.clock().advance(1s);
  HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:05");
  // Three of the five seconds pass, so "00:05" becomes "00:02" and the exit is still ahead.
  pc.clock().advance(3s);
  EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:02");
  // The watch stays the armed state until the countdown is over; the tip does not change to
  // another text in between.
  EXPECT_EQ(TipOf(pc, app), "Waiting for Render - Studio");
  pc.user().press("Abort");
  EXPECT_EQ(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
  EXPECT_EQ(IconOf(pc, app), "Icon_1");
  EXPECT_EQ(TipOf(pc, app), "Shutdown");
  // One minute is also the length of the "/t:60" timeout, so a timeout armed by the abort would
  // run out here and be seen.
  pc.clock().advance(1min);
  EXPECT_FALSE(pc.session().end());
  EXPECT_EQ(Calls(pc, "SetTimer"), 2);  // the watch and the countdown: no timer after the stop
  // Nothing is armed: a click arms the timeout again.
  pc.tray().click(app);
  EXPECT_EQ(TipOf(pc, app), "Timed Exit");
}

// Three steps have to come in order: the program's end opens the countdown, its last second closes
// it, and only then comes the question. Nothing has happened to the session until that is
// answered.
TEST(Watch, TheCountdownRunsOutAndTheExitAsksFirstWithConfirm) {
  for (int answer : {IDYES, IDNO}) {
    Desktop pc;
    auto studio = StartProgram(pc, "Render - Studio");
    // "studio" is found in "Render - Studio" whatever the case, so the watch is armed from the
    // start and no dialog is needed.
    auto app = pc.start("/z /p:studio /w:3 /f:c");
    pc.apps().end(studio);
    pc.clock().advance(1s);
    ASSERT_NE(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
    pc.clock().advance(3s);
    EXPECT_EQ(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
    auto box = pc.openBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Are you sure you want to exit ?");
    pc.user().answer(answer);
    // One check serves both answers: the session has an end exactly when the answer was Yes.
    EXPECT_EQ(pc.session().end().has_value(), answer == IDYES);
    if (answer == IDNO) {
      EXPECT_EQ(TipOf(pc, app), "Shutdown");  // idle again, nothing re-armed
      // The watched program is still gone. If the watch had stayed armed after the No, the next
      // look would bring the countdown or the question back.
      pc.clock().advance(1min);
      EXPECT_FALSE(pc.openBox());
    }
  }
}

// After the watched program's end the exit comes when the countdown has run out, three seconds
// later with "/w:3", not a second sooner or later: also when the window was closed (the count goes
// on unseen), and when the countdown's own timer cannot be set (no window then, and the watch's
// timer counts its seconds).
TEST(Watch, TheExitComesWhenTheCountdownRunsOutWhetherSeenOrNot) {
  enum class Way { Shown, Closed, NoTickTimer };
  for (Way way : {Way::Shown, Way::Closed, Way::NoTickTimer}) {
    SCOPED_TRACE(static_cast<int>(way));
    Desktop pc;
    auto studio = StartProgram(pc, "Render - Studio");
    auto app = pc.start("/z /p:studio /w:3 /e:b");
    if (way == Way::NoTickTimer) pc.faults().fail("SetTimer").times(1);
    pc.apps().end(studio);
    pc.clock().advance(1s);
    HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
    if (way == Way::NoTickTimer) {
      EXPECT_EQ(countdown, nullptr);
    } else {
      ASSERT_NE(countdown, nullptr);
      EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:03");
    }
    if (way == Way::Closed) pc.dialogs().press(countdown, IDC_COUNTDOWN_CLOSE);
    pc.clock().advance(2s);
    if (way == Way::Shown) {
      EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:01");
    }
    EXPECT_FALSE(pc.session().end());
    EXPECT_EQ(TipOf(pc, app), "Waiting for Render - Studio");
    pc.clock().advance(1s);
    EXPECT_EQ(pc.session().end(), EndKind::Reboot);
    EXPECT_TRUE(pc.dialogs().open().empty());
    EXPECT_EQ(pc.apps().openHandles(app), 0);
  }
}

TEST(Watch, AClickStopsItAndNothingStoredChanges) {
  std::vector<std::string> savedWithoutWatch;
  {
    // This gives the names to compare with. The start line must stay the same as the one below, or
    // the two lists differ for reasons that have nothing to do with the watch.
    Desktop plain;  // the same settings saved without a watch
    auto same = plain.start("/z /t:60 /w:5 /h");
    SavedSettings(plain, same);
    savedWithoutWatch = plain.registry().valueNames(HKEY_LOCAL_MACHINE, SettingsKey);
  }
  Desktop pc;
  auto studio = StartProgram(pc, "Render - Studio");
  auto app = pc.start("/z /t:60 /w:5 /h");
  WatchFromDialog(pc, app, "Render - Studio");
  // Three seconds give the watch some looks before the click, so a running watch is stopped and
  // not one that has just been armed.
  pc.clock().advance(3s);
  pc.tray().click(app);
  EXPECT_EQ(IconOf(pc, app), "Icon_1");
  EXPECT_EQ(TipOf(pc, app), "Shutdown");
  EXPECT_EQ(pc.hotkeys().size(), 1u);  // back with the stop
  EXPECT_EQ(pc.apps().openHandles(app), 0);
  // Taken after the click. The minute below would add about 60 looks if the watch's timer were
  // still running.
  int looks = Calls(pc, "WaitForSingleObject");
  pc.apps().end(studio);
  pc.clock().advance(1min);
  EXPECT_FALSE(pc.session().end());
  EXPECT_EQ(Calls(pc, "WaitForSingleObject"), looks);  // no timer runs while nothing is watched
  // Stopping a watch is not stopping a timed exit: a save keeps the warning switched on, and
  // nothing of the watch is stored.
  SavedSettings(pc, app);
  EXPECT_EQ(Stored(pc, "WarnFlag"), "1");
  EXPECT_EQ(Stored(pc, "TimerFlag"), "1");
  // Compares the names of the stored values, not their contents: the watch may not add one of its
  // own.
  EXPECT_EQ(pc.registry().valueNames(HKEY_LOCAL_MACHINE, SettingsKey), savedWithoutWatch);
}

TEST(Watch, AClickDuringTheCountdownStopsIt) {
  Desktop pc;
  auto studio = StartProgram(pc, "Render - Studio");
  auto app = pc.start("/z /p:render /w:10");
  pc.apps().end(studio);
  // The first second finds the program gone and opens the ten-second countdown, so this click
  // comes well before its end. The minute below is longer than what was left of it.
  pc.clock().advance(2s);
  ASSERT_NE(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
  pc.tray().click(app);
  EXPECT_EQ(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
  EXPECT_EQ(TipOf(pc, app), "Shutdown");
  pc.clock().advance(1min);
  EXPECT_FALSE(pc.session().end());
  EXPECT_FALSE(app.ended());
}

// The user shuts Windows down while an exit is armed: the system asks every program and then tells
// it that the session ends. From then on nothing more starts: the watched program ends with the
// session and its end performs nothing, the timer does not fire, a click or the hotkey neither asks
// nor arms. When the end is cancelled (FALSE) the armed exit goes on and comes as it would.
TEST(SessionEnd, OnceTheSessionEndsNothingMoreStarts) {
  const struct {
    const char* armed;
    BOOL ending;
  } cases[] = {{"watch", TRUE}, {"timed exit", TRUE}, {"watch", FALSE}, {"timed exit", FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.armed) + (c.ending ? ", the session ends" : ", the end is cancelled"));
    Desktop pc;
    AppSpec backup;
    backup.windows = {};
    backup.endsAfter = std::chrono::milliseconds(2000);
    pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE", backup);
    Store(pc, "RunBeforeExit", "1");
    Store(pc, "ProgramsToRun", "C:\\TOOLS\\BACKUP.EXE;");
    auto studio = StartProgram(pc, "Render - Studio");
    auto app = pc.start("/t:30 /e:b /f:c /h:k");
    if (std::string(c.armed) == "watch") {
      WatchFromDialog(pc, app, "Render - Studio");
    } else {
      pc.tray().click(app);
    }
    ASSERT_EQ(IconOf(pc, app), "Icon_9");
    HWND main = pc.findWindow("Haltix95", "Haltix95");
    EXPECT_EQ(pc.send(main, WM_QUERYENDSESSION), TRUE);
    pc.send(main, WM_ENDSESSION, static_cast<WPARAM>(c.ending));
    pc.apps().end(studio);  // it ends with the session (or is closed by its user)
    pc.clock().advance(31s);
    if (!c.ending) {
      auto box = pc.openBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->text, "Are you sure you want to exit ?");
      pc.user().answer(IDYES);
      EXPECT_EQ(pc.files().starts().size(), 1u);
      EXPECT_EQ(pc.session().end(), EndKind::Reboot);
      continue;
    }
    EXPECT_FALSE(pc.openBox());  // no question
    EXPECT_EQ(IconOf(pc, app), "Icon_2");  // the armed exit is stopped
    pc.tray().click(app);
    pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
    pc.clock().advance(1min);
    EXPECT_FALSE(pc.openBox());
    EXPECT_EQ(IconOf(pc, app), "Icon_2");
    EXPECT_TRUE(pc.files().starts().empty());  // no program run before exit
    EXPECT_TRUE(pc.session().exitRequests().empty());
  }
}

// Either call may fail after OK. Both refusals have to leave the program as it was: no watch, no
// open handle, the dialog still showing and ready for another try.
TEST(Watch, RefusalsInTheDialogArmNothing) {
  const struct {
    const char* fault;  // the call that fails
    const char* text;
  } cases[] = {
      {"OpenProcess", "This program cannot be watched"},
      {"SetTimer", "Timer not started"},
  };
  for (const auto& c : cases) {
    Desktop pc;
    StartProgram(pc, "Render - Studio");
    auto app = pc.start("/z");
    HWND dialog = OpenWatchDialog(pc, app);
    pc.user().choose(dialog, IDC_WATCH_LIST, "Render - Studio");
    // Set only after the dialog is open, and for one call, so the failure falls on the first OK
    // and the second OK goes through.
    pc.faults().fail(c.fault).times(1);
    pc.user().press("OK");
    auto box = pc.openBox();
    ASSERT_TRUE(box) << c.fault;
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->style, ErrorStyle);
    pc.user().answer(IDOK);
    EXPECT_EQ(pc.dialogs().find(DLG_WATCH), dialog) << c.fault;
    EXPECT_EQ(TipOf(pc, app), "Shutdown") << c.fault;
    // Matters most for the timer's row: a process opened for a watch that then cannot start must
    // be let go again.
    EXPECT_EQ(pc.apps().openHandles(app), 0) << c.fault;
    // The list is read afresh while the dialog shows; it still holds only the other program.
    EXPECT_EQ(pc.dialogs().items(dialog, IDC_WATCH_LIST), std::vector<std::string>{"Render - Studio"});
    pc.user().choose(dialog, IDC_WATCH_LIST, "Render - Studio");  // chosen again, this time it works
    pc.user().press("OK");
    EXPECT_EQ(TipOf(pc, app), "Waiting for Render - Studio") << c.fault;
  }
}

TEST(Watch, AProgramThatEndedWhileTheDialogWasOpenIsRefusedAndLeavesTheList) {
  Desktop pc;
  auto studio = StartProgram(pc, "Render - Studio");
  StartProgram(pc, "Untitled - Notepad");
  auto app = pc.start("/z");
  HWND dialog = OpenWatchDialog(pc, app);
  pc.user().choose(dialog, IDC_WATCH_LIST, "Render - Studio");
  // The program ends between the choice and the OK, so the list still shows a window that no
  // longer exists when the button is pressed.
  pc.apps().end(studio);
  pc.user().press("OK");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "This window has been closed");
  pc.user().answer(IDOK);
  // The refusal also refreshes the list, so the dead title cannot be chosen a second time.
  EXPECT_EQ(pc.dialogs().items(dialog, IDC_WATCH_LIST), std::vector<std::string>{"Untitled - Notepad"});
  EXPECT_EQ(TipOf(pc, app), "Shutdown");
}

TEST(Watch, ADoubleClickOnATitleIsOk) {
  Desktop pc;
  StartProgram(pc, "Render - Studio");
  StartProgram(pc, "Untitled - Notepad");
  auto app = pc.start("/z");
  HWND dialog = OpenWatchDialog(pc, app);
  // The second title is used so that a double click that merely took the first entry would arm the
  // wrong watch and show in the tip.
  pc.user().doubleChoose(dialog, IDC_WATCH_LIST, "Untitled - Notepad");
  EXPECT_EQ(pc.dialogs().find(DLG_WATCH), nullptr);
  EXPECT_EQ(TipOf(pc, app), "Waiting for Untitled - Notepad");
}

TEST(Watch, TheTipIsCutToWhatItHolds) {
  Desktop pc;
  std::string title(80, 'x');
  // Replaces six characters by six, so the title stays 80 long while "/p:render" can find it.
  title.replace(0, 6, "Render");
  StartProgram(pc, title);
  auto app = pc.start("/z /p:render");
  // "Waiting for " takes 12 characters, which leaves 51 of the title's 80: 12 + 51 = 63. The
  // Windows 95 tip field has 64 places, and the last one is for the closing zero.
  EXPECT_EQ(TipOf(pc, app), "Waiting for " + title.substr(0, 51));
  EXPECT_EQ(TipOf(pc, app).size(), 63u);
}

// On a Japanese Windows (code page 932) a title of double-byte characters is cut before the
// character that does not fit whole; the same bytes on a Western Windows are single characters.
TEST(Watch, TheTipIsCutOnACharacterBoundary) {
  std::string title = "Render";
  for (int i = 0; i < 30; ++i) title += "\x83\x8C";  // 30 katakana of two bytes each
  const struct {
    unsigned codePage;
    std::size_t titleBytes;  // of the 51 that the tip holds after "Waiting for "
  } cases[] = {{932, 50}, {1252, 51}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    Desktop pc;
    pc.setCodePage(c.codePage);
    StartProgram(pc, title);
    auto app = pc.start("/z /p:render");
    EXPECT_EQ(TipOf(pc, app), "Waiting for " + title.substr(0, c.titleBytes));
  }
}

// The watch follows the process, not the window it was chosen by. Closing the titled window must
// not count as the program's end.
TEST(Watch, AClosedWindowWhoseProgramRunsOnKeepsTheWatch) {
  Desktop pc;
  AppSpec behaviour;
  behaviour.windows = {AppWindow{"AppWindow", "Backup - Progress", true, false},
                  AppWindow{"Helper", "", false, false}};  // a hidden window keeps it running
  auto backup = pc.apps().start(behaviour);
  auto app = pc.start("/z /p:backup");
  pc.post(backup.window(0), WM_CLOSE);
  // Time for ten looks, all of which must find the process running.
  pc.clock().advance(10s);
  EXPECT_FALSE(backup.ended());
  EXPECT_EQ(TipOf(pc, app), "Waiting for Backup - Progress");
  EXPECT_FALSE(pc.session().end());
  pc.post(backup.window(1), WM_CLOSE);  // its last window: the program ends
  pc.clock().advance(1s);
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
}

TEST(Watch, ThePickedProgramEndsWhileABoxIsUp) {
  Desktop pc;
  auto studio = StartProgram(pc, "Render - Studio");
  auto app = pc.start("/z /p:studio /f:c");
  pc.tray().rightClick(app);
  pc.user().pick("&About...");
  ASSERT_NE(pc.dialogs().find(DLG_ABOUT), nullptr);
  pc.apps().end(studio);
  pc.clock().advance(1s);  // the watch's timer runs in the About box's loop too
  auto box = pc.openBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Are you sure you want to exit ?");
  pc.user().answer(IDYES);
  // The exit goes through although the About box was never closed.
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
}

// Choosing the menu item twice must lead back to the one dialog. The second half keeps that dialog
// open while something else gets armed, which only a dialog that leaves the tray and hotkey
// working allows.
TEST(Watch, TheDialogChosenAgainWhileItIsOpenOpensNoSecondOne) {
  Desktop pc;
  StartProgram(pc, "Render - Studio");
  auto app = pc.start("/z /h /t:30");
  HWND dialog = OpenWatchDialog(pc, app);
  pc.tray().rightClick(app);
  pc.user().pick(WatchItem);
  int open = 0;
  for (HWND window : pc.dialogs().open()) open += pc.dialogs().find(DLG_WATCH) == window ? 1 : 0;
  EXPECT_EQ(open, 1);
  EXPECT_EQ(pc.dialogs().find(DLG_WATCH), dialog);
  // A timed exit armed meanwhile (here by the hotkey) is not replaced by a watch.
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'X');
  pc.user().choose(dialog, IDC_WATCH_LIST, "Render - Studio");
  pc.user().press("OK");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "A timed exit is armed already");
  pc.user().answer(IDOK);
  EXPECT_EQ(TipOf(pc, app), "Timed Exit");
  EXPECT_EQ(pc.dialogs().find(DLG_WATCH), dialog);  // the dialog stays, for a choice once it is stopped
}

TEST(WatchOption, FindsTheFirstTitleThatContainsTheText) {
  const struct {
    const char* line;
    const char* tip;
  } cases[] = {
      {"/z /p:notepad", "Waiting for Untitled - Notepad"},
      {"/z /P:NOTEPAD", "Waiting for Untitled - Notepad"},      // any case
      {"/z /p:untitled", "Waiting for Untitled - Notepad"},     // the first in z-order: in front
      {"/z /p:read/write /e:b", "Waiting for Read/Write Test"},  // "/w" inside the title is no option
      {"/z /pnotepad", "Waiting for Untitled - Notepad"},       // the colon may be left out
      {"/z /n /p:notepad", "(no icon)"},
  };
  for (const auto& c : cases) {
    Desktop pc;
    StartProgram(pc, "Untitled - Paint");
    StartProgram(pc, "Untitled - Notepad");
    StartProgram(pc, "Read/Write Test");
    auto app = pc.start(c.line);
    EXPECT_FALSE(pc.openBox()) << c.line;
    EXPECT_FALSE(app.ended()) << c.line;
    EXPECT_EQ(TipOf(pc, app), c.tip) << c.line;
  }
}

// Each refusal shows one message and then ends the program. "/p" cannot be combined with "/t",
// "/a" or a stored timeout, and a missing title is reported even with "/n".
TEST(WatchOption, RefusedStarts) {
  const struct {
    const char* stored;  // TimerFlag stored as "1" when set
    const char* line;
    const char* text;
  } cases[] = {
      {"", "/z /p:missing", "No window title contains \"missing\""},
      {"", "/z /p:", "The '/p' option needs a title, as in /p:notepad"},
      {"", "/z /p:notepad /t:30", "Too many options specified"},
      {"", "/z /p:notepad /a:230000", "Too many options specified"},
      {"TimerFlag", "/p:notepad", "Too many options specified"},
      {"", "/z /n /p:missing", "No window title contains \"missing\""},
  };
  for (const auto& c : cases) {
    Desktop pc;
    StartProgram(pc, "Untitled - Notepad");
    // The stored value has to be there before the start. Rows with an empty name leave the
    // registry alone.
    if (c.stored[0] != '\0') Store(pc, c.stored, "1");
    auto app = pc.start(c.line);
    auto box = pc.openBox();
    ASSERT_TRUE(box) << c.line;
    EXPECT_EQ(box->text, c.text) << c.line;
    EXPECT_EQ(box->style, ErrorStyle);
    pc.user().answer(IDOK);
    EXPECT_TRUE(app.ended()) << c.line;
    // A refused start still ends with code 0.
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(app.windows().empty()) << c.line;
    EXPECT_EQ(pc.apps().openHandles(app), 0) << c.line;
  }
}

// "/w" needs something to warn about: it is refused by itself and accepted as soon as "/p" gives
// it a watch.
TEST(WatchOption, TheWarningWorksWithItAndAloneIsStillRefused) {
  Desktop pc;
  StartProgram(pc, "Untitled - Notepad");
  auto alone = pc.start("/z /w:3");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "The '/w' option can only be\nused with '/a' or '/t'");
  // The first copy's message must be answered before the second start, or the check for no open
  // box would find the old one.
  pc.user().answer(IDOK);
  EXPECT_TRUE(alone.ended());
  auto app = pc.start("/z /w:3 /p:notepad");
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(TipOf(pc, app), "Waiting for Untitled - Notepad");
}

// The "/p" text is no value: however long, it takes none of the room in which values are looked
// for, before or after the values.
TEST(WatchOption, ALongTextLeavesTheValuesTheirRoom) {
  for (const char* line : {"/z /x:s /p:render-studio-version-twelve-main /w:3",
                           "/z /x:s /w:3 /p:render-studio-version-twelve-main"}) {
    SCOPED_TRACE(line);
    Desktop pc;
    auto studio = StartProgram(pc, "Render-Studio-Version-Twelve-Main - Scene 1");
    auto app = pc.start(line);
    ASSERT_EQ(TipOf(pc, app), "Waiting for Render-Studio-Version-Twelve-Main - Scene 1");
    pc.apps().end(studio);
    pc.clock().advance(1s);
    HWND countdown = pc.dialogs().find(DLG_COUNTDOWN);
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(pc.dialogs().text(countdown, IDC_COUNTDOWN_TIME), "00:03");
  }
}

// With an icon the program can stay for another exit. Without one nothing is left for it to do, so
// it ends after its single exit, and until then it has to keep running unseen.
TEST(WatchOption, WithoutAnIconTheProgramEndsAfterTheExit) {
  Desktop pc;
  auto notepad = StartProgram(pc, "Untitled - Notepad");
  auto app = pc.start("/z /n /p:notepad /e:b");
  EXPECT_TRUE(pc.tray().icons().empty());
  pc.clock().advance(30s);
  EXPECT_FALSE(app.ended());
  pc.apps().end(notepad);
  pc.clock().advance(1s);
  EXPECT_EQ(pc.session().end(), EndKind::Reboot);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 0);
}

TEST(WatchOption, WithoutAnIconAbortInTheCountdownEndsTheProgram) {
  Desktop pc;
  auto notepad = StartProgram(pc, "Untitled - Notepad");
  auto app = pc.start("/z /n /p:notepad /w:5");
  pc.apps().end(notepad);
  pc.clock().advance(1s);
  ASSERT_NE(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
  // Stopping the countdown ends the only task of a copy without an icon, so the program goes too,
  // and the session stays up.
  pc.user().press("Abort");
  pc.clock().advance(1s);
  EXPECT_TRUE(app.ended());
  EXPECT_FALSE(pc.session().end());
}

TEST(OptionList, ShownForAQuestionMarkAnywhereWhateverElseTheLineHolds) {
  for (const char* line : {"/?", "/z /e:s /e:b /?", "/n /p:missing /?", "x/?y /t:5 /w:10"}) {
    Desktop pc;
    auto app = pc.start(line);
    auto box = pc.openBox();
    ASSERT_TRUE(box) << line;
    EXPECT_EQ(box->caption, "Haltix95");
    EXPECT_EQ(box->style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND));
    EXPECT_EQ(box->owner, nullptr);
    for (const char* option : {"/e:s", "/e:b", "/e:r", "/e:l", "/e:d", "/x:h", "/e:p", "/x:s", "/x:r",
                               "/f:f", "/f:d", "/f:e", "/f:b", "/f:c", "/f:h", "/h[:letter]",
                               "/t[:seconds]", "/a[:hh:mm:ss]", "/w[:seconds]", "/p:title", "/n", "/z",
                               "/?", "Example: Haltix95 "}) {
      EXPECT_NE(box->text.find(option), std::string::npos) << option;
    }
    // Measured under Wine, the box is 387 pixels high at 96 dpi and 496 at 120 dpi (Large Fonts)
    // with 24 lines: about 100 pixels of frame, caption, margins and button and 17 a line at
    // 120 dpi. 21 lines keep it within 480 pixels with room to spare; about 6 pixels a character
    // (8 at 120 dpi) keep the lines short enough that no box wraps them.
    int lines = 1 + static_cast<int>(std::count(box->text.begin(), box->text.end(), '\n'));
    EXPECT_LE(lines, 21);
    std::size_t start = 0;
    while (start <= box->text.size()) {
      std::size_t end = box->text.find('\n', start);
      if (end == std::string::npos) end = box->text.size();
      EXPECT_LE(end - start, 48u) << box->text.substr(start, end - start);
      start = end + 1;
    }
    EXPECT_TRUE(pc.beeps().empty());
    pc.user().answer(IDOK);
    EXPECT_TRUE(app.ended()) << line;
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(pc.tray().icons().empty());
    EXPECT_EQ(pc.registry().callCount(), 0) << line;  // the stored settings are not read
    EXPECT_FALSE(pc.session().end());
  }
}

// Two dialogs overlap here: the timed-exit options were opened while nothing was armed, and the
// watch is armed behind their back. Choosing no timed exit there must stop the watch as well.
TEST(Watch, NoTimedExitInTheOptionsDialogOpenedBeforeStopsIt) {
  Desktop pc;
  auto studio = StartProgram(pc, "Render - Studio");
  auto app = pc.start("/z");
  pc.tray().rightClick(app);
  pc.user().pick("&Timed Exit...");
  HWND options = pc.dialogs().find(DLG_TIMEDEXIT);
  ASSERT_NE(options, nullptr);
  WatchFromDialog(pc, app, "Render - Studio");  // the tray's menu still opens meanwhile
  EXPECT_EQ(TipOf(pc, app), "Waiting for Render - Studio");
  pc.user().click(options, IDC_TIMED_NONE);
  pc.user().click(options, IDOK);
  EXPECT_EQ(TipOf(pc, app), "Shutdown");
  pc.clock().advance(1s);  // the watch's own timer notices and lets the process go
  EXPECT_EQ(pc.apps().openHandles(app), 0);
  // Counted after the timer has let the process go. Taken before that second, the last look would
  // be missing and the comparison at the end would fail.
  int looks = Calls(pc, "WaitForSingleObject");
  pc.apps().end(studio);
  pc.clock().advance(1min);
  EXPECT_FALSE(pc.session().end());
  EXPECT_EQ(Calls(pc, "WaitForSingleObject"), looks);
  EXPECT_FALSE(app.ended());
}

// A save made while "/p" with "/w" watches stores no warning without a timed exit: the next plain
// start would refuse it ("The '/w' option can only be used with '/a' or '/t'"). The warning's
// seconds are kept for a later timed exit.
TEST(WatchOption, ASaveWhileWatchingWithAWarningLetsTheNextStartIn) {
  Desktop pc;
  StartProgram(pc, "Render - Studio");
  auto app = pc.start("/z /x:s /p:studio /w:5");
  ASSERT_EQ(TipOf(pc, app), "Waiting for Render - Studio");
  auto saved = SavedSettings(pc, app);
  EXPECT_EQ(saved["WarnFlag"], "0");
  EXPECT_EQ(saved["WarnValue"], "5");
  EXPECT_EQ(saved["TimerFlag"], "0");
  EXPECT_EQ(saved["AtFlag"], "0");
  auto next = RestartedPlain(pc, app);
  EXPECT_EQ(TipOf(pc, next), "Screensaver");
}
