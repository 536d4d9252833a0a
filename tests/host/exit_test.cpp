// Performing the exit: what each exit type asks of the system, the pre-steps and their order, the
// forced close of other applications, ejection, and the programs run before the exit.
#include <cstdio>
#include <functional>

#include "haltix_test.h"
#include "winsim/machine.h"

using namespace haltix_test;
using winsim::AppSpec;
using winsim::AppWindow;
using winsim::Desktop;
using winsim::DriveKind;
using winsim::EndKind;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The names of the exit path's platform calls, in the order the program made them.
std::vector<std::string> ExitCalls(const Desktop& pc) {
  static const std::vector<std::string> interesting = {
      "MessageBoxA",     "CreateProcessA",   "ShellExecuteExA",      "EnumWindows",
      "CreateFileA",     "ExitWindowsEx",    "BroadcastSystemMessage", "SetSystemPowerState",
      "WinExec",         "FindWindowA",      "GetPrivateProfileStringA", "GetDesktopWindow"};
  std::vector<std::string> calls;
  for (const auto& call : pc.log()) {
    if (std::find(interesting.begin(), interesting.end(), call.function) != interesting.end()) {
      calls.push_back(call.function);
    }
  }
  return calls;
}

// The WM_ENDSESSION messages an application got from the forced close, before the system's own
// end of the session asked it anything.
long WalkEndSessions(const winsim::SimApp& sim) {
  long count = 0;
  for (const auto& received : sim.received()) {
    if (received.message == WM_QUERYENDSESSION) break;
    if (received.message == WM_ENDSESSION && received.wParam == TRUE) ++count;
  }
  return count;
}

// A program without windows that ends on its own after `time`.
AppSpec ProgramEndingAfter(milliseconds time) {
  AppSpec behaviour;
  behaviour.windows = {};
  behaviour.endsAfter = time;
  return behaviour;
}

// A CD-ROM drive with a medium and a program to run before the exit that ends after 2 s, so that
// every pre-step has something to do.
void SetUpEveryPreStep(Desktop& pc) {
  pc.drives().add('E', DriveKind::CdRom);
  pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE", ProgramEndingAfter(seconds(2)));
  Store(pc, "RunBeforeExit", "1");
  Store(pc, "ProgramsToRun", "C:\\TOOLS\\BACKUP.EXE;");
}

// An application that refuses the end of the session, so that only the forced close acts.
winsim::SimApp StartVetoingApp(Desktop& pc) {
  AppSpec refusing;
  refusing.commandLine = "C:\\APPS\\KEEPER.EXE";
  refusing.windows = {AppWindow{"Keeper", "Keeper", true}};
  refusing.refusesEndSession = true;
  return pc.apps().start(refusing);
}

}  // namespace

TEST(Exit, EachExitTypeAsksTheSystemForItsOwnEnd) {
  const struct {
    const char* option;
    std::optional<EndKind> end;
    std::optional<std::pair<UINT, DWORD>> exitRequest;  // flags, reserved
  } cases[] = {
      {"/e:s", EndKind::ShutDown, std::make_pair(UINT{EWX_SHUTDOWN}, DWORD{0})},
      {"/e:b", EndKind::Reboot, std::make_pair(UINT{EWX_REBOOT}, DWORD{0})},
      {"/e:p", EndKind::PowerOff, std::make_pair(UINT{EWX_SHUTDOWN | EWX_POWEROFF}, DWORD{0})},
      {"/e:l", EndKind::LogOff, std::make_pair(UINT{EWX_LOGOFF}, DWORD{0xFFFFFFFF})},
  };
  for (const auto& c : cases) {
    Desktop pc;
    auto app = pc.start(std::string("/n ") + c.option);
    EXPECT_TRUE(app.ended()) << c.option;
    EXPECT_EQ(app.exitCode(), 0);
    auto requests = pc.session().exitRequests();
    ASSERT_EQ(requests.size(), 1u) << c.option;
    EXPECT_EQ(requests[0].flags, c.exitRequest->first) << c.option;
    EXPECT_EQ(requests[0].reserved, c.exitRequest->second) << c.option;
    EXPECT_EQ(pc.session().end(), c.end) << c.option;
    EXPECT_TRUE(pc.session().broadcasts().empty()) << c.option;
    EXPECT_EQ(pc.findWindow("Haltix95", "Haltix95"), nullptr);  // "/n" makes no window
    EXPECT_TRUE(pc.tray().icons().empty());
  }
}

TEST(Exit, RestartAndExitToDosStartTheLauncherOnOurLibraryByFullPath) {
  const struct {
    const char* option;
    const char* entry;
  } cases[] = {{"/e:r", "CallExitWindows"}, {"/e:d", "CallExitWindowsExec"}};
  for (const auto& c : cases) {
    for (bool force : {false, true}) {
      Desktop pc;
      pc.files().addFolder("C:\\PROGRAM FILES\\HALTIX 95");
      pc.files().addDocument("C:\\PROGRAM FILES\\HALTIX 95\\HaltixDLL.dll");
      auto other = pc.apps().start(AppSpec{});
      auto app = pc.startWithFullLine(
          std::string("\"C:\\PROGRAM FILES\\HALTIX 95\\HALTIX95.EXE\" /n ") + c.option +
          (force ? " /f:f" : ""));
      auto starts = pc.files().starts();
      ASSERT_EQ(starts.size(), 1u) << c.option;
      EXPECT_EQ(starts[0].how, "WinExec");
      EXPECT_EQ(starts[0].show, static_cast<UINT>(SW_HIDE));
      // The system's launcher and our library, both by full path; the library in its short form,
      // which has no blanks for the 16-bit launcher to split at.
      EXPECT_EQ(starts[0].commandLine,
                std::string("C:\\WINDOWS\\Rundll.exe C:\\PROGRA~1\\HALTIX~1\\HALTIX~1.DLL,") +
                    c.entry)
          << c.option;
      auto broadcasts = pc.session().broadcasts();
      if (force) {
        ASSERT_EQ(broadcasts.size(), 1u) << c.option;
        EXPECT_EQ(broadcasts[0].flags, static_cast<DWORD>(BSF_FORCEIFHUNG | BSF_IGNORECURRENTTASK));
        EXPECT_EQ(broadcasts[0].recipients, std::optional<DWORD>(BSM_APPLICATIONS));
        EXPECT_EQ(broadcasts[0].message, static_cast<UINT>(WM_ENDSESSION));
        EXPECT_EQ(broadcasts[0].wParam, WPARAM{TRUE});
        // The broadcast comes before the launcher starts.
        auto calls = ExitCalls(pc);
        EXPECT_LT(std::find(calls.begin(), calls.end(), "BroadcastSystemMessage"),
                  std::find(calls.begin(), calls.end(), "WinExec"));
      } else {
        EXPECT_TRUE(broadcasts.empty()) << c.option;
      }
      EXPECT_TRUE(pc.session().exitRequests().empty());  // no application is closed by the walk
      EXPECT_FALSE(other.terminated());
      EXPECT_TRUE(app.ended());
    }
  }
}

TEST(Exit, StandbyScreensaverAndShellRestart) {
  {
    Desktop pc;
    auto app = pc.start("/n /x:h /f:f");
    EXPECT_TRUE(app.ended());  // "/n" performs the exit and ends
    auto broadcasts = pc.session().broadcasts();
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0].flags, static_cast<DWORD>(BSF_NOHANG));
    EXPECT_FALSE(broadcasts[0].recipients);
    EXPECT_EQ(broadcasts[0].message, static_cast<UINT>(WM_POWERBROADCAST));
    EXPECT_EQ(broadcasts[0].wParam, WPARAM{PBT_APMSTANDBY});
    auto power = pc.session().powerRequests();
    ASSERT_EQ(power.size(), 1u);
    EXPECT_TRUE(power[0].suspend);
    EXPECT_EQ(power[0].force, 1);
    EXPECT_TRUE(pc.session().exitRequests().empty());
  }
  {
    Desktop pc;
    Store(pc, "ForceFlag", "7");  // the stored value reaches the force argument unchanged
    Store(pc, "ExitType", "60");
    pc.session().refuseStandby();
    auto app = pc.start("/n");
    EXPECT_EQ(pc.session().powerRequests().at(0).force, 7);
    EXPECT_FALSE(pc.session().powerRequests().at(0).suspended);
    EXPECT_TRUE(app.ended());
  }
  {
    Desktop pc;
    auto app = pc.start("/n /x:s");
    EXPECT_TRUE(app.ended());  // "/n" performs the exit and ends
    EXPECT_EQ(pc.session().screensaverStarts(), 1);
    EXPECT_TRUE(pc.session().exitRequests().empty());
  }
  {
    Desktop pc;
    auto shell = pc.session().shell();
    ASSERT_TRUE(shell);
    pc.files().setText("C:\\WINDOWS\\SYSTEM.INI", "[boot]\r\nshell=progman.exe\r\n");
    pc.files().addProgram("C:\\WINDOWS\\PROGMAN.EXE");
    auto app = pc.start("/n /x:r");
    EXPECT_TRUE(app.ended());  // "/n" performs the exit and ends
    EXPECT_TRUE(shell->ended());  // the old shell was asked to quit
    auto starts = pc.files().starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].commandLine, "progman.exe");
    EXPECT_EQ(starts[0].show, static_cast<UINT>(SW_SHOW));
  }
  {
    Desktop pc;
    pc.session().removeShell();
    pc.files().setText("C:\\WINDOWS\\SYSTEM.INI", "[boot]\r\n");
    auto app = pc.start("/n /x:r");
    EXPECT_TRUE(app.ended());  // "/n" performs the exit and ends
    ASSERT_EQ(pc.files().starts().size(), 1u);
    EXPECT_EQ(pc.files().starts()[0].commandLine, "explorer.exe");
  }
}

TEST(Exit, ResidentProgramStaysForShutdownButEndsForLogoffRestartAndDosEvenWhenRefused) {
  const struct {
    const char* option;
    bool ends;
  } cases[] = {{"/e:s", false}, {"/e:b", false}, {"/e:p", false}, {"/e:l", true},
               {"/e:r", true},  {"/e:d", true},  {"/x:h", false}, {"/x:s", false},
               {"/x:r", false}};
  for (const auto& c : cases) {
    Desktop pc;
    AppSpec refusing;
    refusing.refusesEndSession = true;
    pc.apps().start(refusing);
    pc.session().refuseStandby();
    auto app = pc.start(std::string(c.option) + " /h:k /f:b");
    pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
    EXPECT_EQ(app.ended(), c.ends) << c.option;
    EXPECT_FALSE(pc.session().end()) << c.option;  // vetoed or refused
    if (!c.ends) {  // the exit dropped the block: the next end of the session is not refused
      EXPECT_EQ(pc.send(app.windows()[0], WM_QUERYENDSESSION), TRUE) << c.option;
    }
    if (c.ends) {
      EXPECT_EQ(app.exitCode(), 0);
      EXPECT_TRUE(pc.tray().icons().empty()) << c.option;
      EXPECT_TRUE(pc.hotkeys().empty()) << c.option;
    }
  }
}

TEST(Exit, BlockShutdownRefusesOthersButNotOurOwnExit) {
  Desktop pc;
  pc.start("/f:b /h:k");
  HWND main = pc.findWindow("Haltix95", "Haltix95");
  EXPECT_EQ(pc.send(main, WM_QUERYENDSESSION), FALSE);
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  auto requests = pc.session().exitRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].vetoedBy);
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
}

TEST(Exit, AVetoedShutdownLeavesTheProgramRunning) {
  Desktop pc;
  AppSpec refusing;
  refusing.refusesEndSession = true;
  auto other = pc.apps().start(refusing);
  auto app = pc.start("/f:b /h:k");
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  auto requests = pc.session().exitRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].vetoingPid, other.pid());
  EXPECT_FALSE(pc.session().end());
  EXPECT_FALSE(app.ended());
  EXPECT_FALSE(Marked(pc, app, "Block Shutd&own"));
  EXPECT_EQ(pc.send(pc.findWindow("Haltix95", "Haltix95"), WM_QUERYENDSESSION), TRUE);
}

TEST(Exit, ConfirmationNoChangesNothingAndYesGoesOn) {
  Desktop pc;
  SetUpEveryPreStep(pc);
  auto app = pc.start("/f:c /f:e /f:b /f:f /h:k");
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  auto box = pc.openBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Are you sure you want to exit ?");
  EXPECT_EQ(*box->caption, "Confirm");
  EXPECT_EQ(box->style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL));
  pc.user().answer(IDNO);
  EXPECT_TRUE(pc.files().starts().empty());
  EXPECT_TRUE(pc.drives().ejected().empty());
  EXPECT_EQ(pc.send(app.windows()[0], WM_QUERYENDSESSION), FALSE);  // still blocking
  EXPECT_TRUE(pc.session().exitRequests().empty());

  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  pc.user().answer(IDYES);
  pc.clock().advance(seconds(5));
  // ".EXE" in capitals is no program for the launch rule: the shell opens it.
  EXPECT_EQ(ExitCalls(pc),
            (std::vector<std::string>{"MessageBoxA", "MessageBoxA", "ShellExecuteExA", "EnumWindows",
                                      "CreateFileA", "ExitWindowsEx"}));
  EXPECT_EQ(pc.drives().ejected(), std::vector<char>{'E'});
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
}

TEST(Exit, AnExitTypeOutsideTheNineRunsThePreStepsOnly) {
  Desktop pc;
  SetUpEveryPreStep(pc);
  Store(pc, "ExitType", "55");
  pc.user().willAnswer({IDYES});
  auto app = pc.start("/n /f:c /f:e /f:b /f:f");
  EXPECT_EQ(pc.files().starts().size(), 1u);
  EXPECT_EQ(pc.drives().ejected(), std::vector<char>{'E'});
  ASSERT_TRUE(app.ended());
  // Read from the record: the program has ended, and with no exit made nothing else shows that
  // the pre-steps dropped the block.
  EXPECT_EQ(RecordOf(app).BlockFlag, 0);
  EXPECT_TRUE(pc.session().exitRequests().empty());
  EXPECT_TRUE(pc.session().broadcasts().empty());
  auto calls = ExitCalls(pc);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnumWindows"), 0);  // no walk for such a type
}

// The exit that the short menu's choice performs does nothing when a timed exit was armed while
// the menu was open (by the hotkey, which the menu's loop still serves).
TEST(Exit, NothingHappensWhileATimedExitIsArmed) {
  Desktop pc;
  auto app = pc.start("/t:600 /f:c /f:b /h:k");
  pc.user().holdShift(true);
  pc.tray().click(app);
  pc.user().holdShift(false);
  ASSERT_TRUE(pc.openMenu());
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  ASSERT_TRUE(pc.openMenu());
  ASSERT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  const std::vector<std::string> before = ExitCalls(pc);
  pc.user().pick("Sh&utdown");
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(ExitCalls(pc), before);  // no question, no pre-step, no exit
  EXPECT_TRUE(pc.session().exitRequests().empty());
  EXPECT_TRUE(Marked(pc, app, "Block Shutd&own"));
  EXPECT_EQ(pc.send(app.windows()[0], WM_QUERYENDSESSION), FALSE);  // still blocking
}

// Whatever arrives while "Are you sure you want to exit ?" is up starts no second exit: the one
// question, answered Yes, performs the exit once.
TEST(Exit, AClickOrTheHotkeyWhileTheQuestionIsUpStartsNoSecondExit) {
  const struct {
    const char* what;
    std::function<void(Desktop&, const winsim::App&)> act;
  } cases[] = {
      {"a click", [](Desktop& pc, const winsim::App& app) { pc.tray().click(app); }},
      {"a double click", [](Desktop& pc, const winsim::App& app) { pc.tray().doubleClick(app); }},
      {"the hotkey",
       [](Desktop& pc, const winsim::App&) { pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K'); }},
      {"the Shift+click menu's Screensaver",
       [](Desktop& pc, const winsim::App& app) {
         pc.user().holdShift(true);
         pc.tray().click(app);
         pc.user().holdShift(false);
         pc.user().pick("S&creensaver");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop pc;
    auto app = pc.start("/x:s /f:c /h:k");
    pc.tray().click(app);
    ASSERT_TRUE(pc.openBox());
    c.act(pc, app);
    c.act(pc, app);
    EXPECT_EQ(pc.boxes().size(), 1u);  // no second question
    pc.user().answer(IDYES);
    EXPECT_FALSE(pc.openBox());
    EXPECT_EQ(pc.session().screensaverStarts(), 1);
    // Once the exit is done the next click asks again.
    pc.tray().click(app);
    ASSERT_TRUE(pc.openBox());
    pc.user().answer(IDYES);
    EXPECT_EQ(pc.session().screensaverStarts(), 2);
  }
}

// "Exit Program" chosen, or sent by another program, while the question is up ends the program: the
// quit that ends the main loop ends the question's box too, which is no Yes, so no exit is made.
TEST(Exit, EndingTheProgramWhileTheQuestionIsUpPerformsNoExit) {
  const struct {
    const char* what;
    std::function<void(Desktop&, const winsim::App&)> act;
  } cases[] = {
      {"E&xit Program from the menu",
       [](Desktop& pc, const winsim::App& app) {
         pc.tray().rightClick(app);
         pc.user().pick("E&xit Program");
       }},
      {"another program's Exit Program command",
       [](Desktop& pc, const winsim::App& app) {
         pc.post(app.windows()[0], WM_COMMAND, CMD_EXITPROGRAM);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop pc;
    auto app = pc.start("/x:s /f:c");
    pc.tray().click(app);
    ASSERT_TRUE(pc.openBox());
    c.act(pc, app);
    EXPECT_FALSE(pc.openBox());
    EXPECT_TRUE(app.ended());
    EXPECT_EQ(pc.session().screensaverStarts(), 0);
  }
}

// With a clock time set up, a click performs the exit at once and the hotkey arms the clock-time
// exit. The hotkey pressed while the click's question is up arms it; Yes then leaves the exit to
// that time, so the exit is performed once, when the time comes.
TEST(Exit, AClockTimeExitArmedWhileTheQuestionIsUpIsTheOneExit) {
  Desktop pc;
  pc.clock().setLocalTime(11, 0, 0);
  auto app = pc.start("/a:120000 /x:s /f:c /h:k");
  ASSERT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  pc.tray().click(app);  // aborts the armed exit
  ASSERT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
  pc.tray().click(app);  // performs the exit at once: the question
  ASSERT_TRUE(pc.openBox());
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  pc.user().answer(IDYES);
  EXPECT_EQ(pc.session().screensaverStarts(), 0);
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");  // still armed for 12:00:00
  pc.clock().advance(std::chrono::hours(1));
  ASSERT_TRUE(pc.openBox());  // the armed exit asks when it comes
  pc.user().answer(IDYES);
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  pc.clock().advance(std::chrono::hours(25));
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
}

// A clock-time exit armed while a click's question is up comes due before the user answers. It is
// not lost: it waits for the answer. Yes performs the one exit for both; No lets the due exit ask
// its own question, which decides as any question does.
TEST(Exit, AnExitThatComesDueWhileAnotherOnesQuestionIsUpWaitsForTheAnswer) {
  const struct {
    std::vector<int> answers;
    std::size_t questions;
    int exits;
  } cases[] = {
      {{IDYES}, 1, 1},
      {{IDNO, IDYES}, 2, 1},
      {{IDNO, IDNO}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answers));
    Desktop pc;
    pc.clock().setLocalTime(11, 0, 0);
    auto app = pc.start("/a:113000 /x:s /f:c /h:k");
    pc.tray().click(app);  // aborts the armed exit
    pc.tray().click(app);  // performs the exit at once: the question
    ASSERT_TRUE(pc.openBox());
    pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');  // arms the exit for 11:30:00
    ASSERT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
    pc.clock().advance(std::chrono::minutes(31));  // it comes due while the question is up
    EXPECT_EQ(pc.boxes().size(), 1u);
    for (int answer : c.answers) {
      ASSERT_TRUE(pc.openBox());
      EXPECT_EQ(pc.openBox()->text, "Are you sure you want to exit ?");
      pc.user().answer(answer);
    }
    EXPECT_FALSE(pc.openBox());
    EXPECT_EQ(pc.boxes().size(), c.questions);
    EXPECT_EQ(pc.session().screensaverStarts(), c.exits);
    EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");  // nothing is armed any more
    pc.clock().advance(std::chrono::hours(25));
    EXPECT_FALSE(pc.openBox());
    EXPECT_EQ(pc.session().screensaverStarts(), c.exits);
  }
}

// Once an exit is past its question it is the one exit: a click or the hotkey while a program run
// before it holds the exit up (here the shell's box about a document that is not there) arms no
// timed exit, which would come as a second exit after this one.
TEST(Exit, NothingArmsWhileAnExitIsBeingPerformed) {
  const struct {
    const char* what;
    std::function<void(Desktop&, const winsim::App&)> act;
  } cases[] = {
      {"a click", [](Desktop& pc, const winsim::App& app) { pc.tray().click(app); }},
      {"the hotkey",
       [](Desktop& pc, const winsim::App&) { pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop pc;
    Store(pc, "RunBeforeExit", "1");
    Store(pc, "ProgramsToRun", "C:\\DOCS\\GONE.TXT;");
    auto app = pc.start("/t:30 /x:s /h:k");
    pc.tray().click(app);
    ASSERT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
    pc.clock().advance(seconds(30));  // the timed exit fires: the shell cannot find the document
    auto box = pc.openBox();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->text.rfind("Cannot find the file", 0), 0u) << box->text;
    c.act(pc, app);
    EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");  // nothing armed
    pc.user().answer(IDOK);
    EXPECT_EQ(pc.session().screensaverStarts(), 1);
    pc.clock().advance(seconds(120));
    EXPECT_FALSE(pc.openBox());
    EXPECT_EQ(pc.session().screensaverStarts(), 1);  // one exit for the one timed exit
    EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
    // Once the exit is done a click arms again.
    pc.tray().click(app);
    EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  }
}

// ---- The forced close of other applications ----

TEST(ForcedClose, AnsweringHungAndSlowApplications) {
  Desktop pc;
  AppSpec answering;
  answering.commandLine = "C:\\APPS\\EDIT.EXE";
  answering.windows = {AppWindow{"EditMain", "Editor", true}, AppWindow{"EditHidden", "", false}};
  auto editor = pc.apps().start(answering);

  AppSpec hungVisible;
  hungVisible.commandLine = "C:\\APPS\\FROZEN.EXE";
  hungVisible.windows = {AppWindow{"Frozen", "Frozen", true, true}};
  auto frozen = pc.apps().start(hungVisible);

  AppSpec hungForever;
  hungForever.commandLine = "C:\\APPS\\STUCK.EXE";
  hungForever.windows = {AppWindow{"Stuck", "Stuck", false, true}};  // hidden and hung
  auto stuck = pc.apps().start(hungForever);

  AppSpec secondHung;
  secondHung.commandLine = "C:\\APPS\\TWO.EXE";
  // Made last, A lies in front of the hung B, and the walk takes windows front first.
  secondHung.windows = {AppWindow{"TwoB", "B", true, true}, AppWindow{"TwoA", "A", true}};
  auto two = pc.apps().start(secondHung);

  StartVetoingApp(pc);
  auto app = pc.start("/f:f /h:k");
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');

  EXPECT_EQ(WalkEndSessions(editor), 2);  // once per top-level window, the hidden one too
  EXPECT_FALSE(editor.ended());
  EXPECT_TRUE(stuck.terminated());  // hidden and hung: treated like the visible one
  EXPECT_EQ(stuck.exitCode(), 0u);
  EXPECT_TRUE(frozen.terminated());
  EXPECT_EQ(frozen.exitCode(), 0u);
  EXPECT_TRUE(two.terminated());
  EXPECT_EQ(WalkEndSessions(two), 1);  // the answering window in front got it; the hung one timed out
  EXPECT_EQ(pc.apps().openHandles(app), 0);
  // Our own window was never sent the end of the session by the walk.
  char ownWindow[32];
  std::snprintf(ownWindow, sizeof ownWindow, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(app.windows()[0])));
  int sends = 0;
  for (const auto& call : pc.log()) {
    if (call.function == "SendMessageTimeoutA") {
      ++sends;
      EXPECT_NE(call.args.at(0), ownWindow);
    }
  }
  EXPECT_EQ(sends, 9);  // one per top-level window of the other processes, the shell's included
}

TEST(ForcedClose, AHungApplicationIsTerminatedAboutOneSecondAfterItsTurn) {
  Desktop pc;
  AppSpec hung;
  hung.windows = {AppWindow{"Stuck", "Stuck", true, true}};
  auto stuck = pc.apps().start(hung);
  auto app = pc.start("/f:f /h:k");
  std::uint64_t turnStart = pc.clock().now();  // the only other window: its turn comes first
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  ASSERT_TRUE(stuck.terminated());
  ASSERT_TRUE(stuck.endedAtMs());
  auto calls = pc.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "TerminateProcess"), 1);  // by the walk
  std::uint64_t elapsed = *stuck.endedAtMs() - turnStart;
  EXPECT_EQ(elapsed, 1000u);  // 500 ms for the answer, then 500 ms for the process to end
  (void)app;
}

TEST(ForcedClose, AHungApplicationThatEndsWithinHalfASecondIsNotTerminated) {
  Desktop pc;
  AppSpec hung;
  hung.windows = {AppWindow{"Late", "Late", true, true}};
  hung.endsAfter = milliseconds(800);  // its turn starts at once: 500 ms message, then it ends
  auto late = pc.apps().start(hung);
  StartVetoingApp(pc);
  auto app = pc.start("/f:f /h:k");
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  EXPECT_TRUE(late.ended());
  EXPECT_FALSE(late.terminated());
  (void)app;
}

TEST(ForcedClose, OnlyForShutdownRebootPowerOffAndLogoff) {
  for (const char* option : {"/e:s", "/e:b", "/e:p", "/e:l", "/e:r", "/e:d", "/x:h", "/x:s", "/x:r"}) {
    Desktop pc;
    auto other = pc.apps().start(AppSpec{});
    pc.start(std::string("/n /f:f ") + option);
    while (pc.openBox()) pc.user().answer(IDOK);  // the screensaver is never forced
    bool walked = WalkEndSessions(other) > 0;
    std::string type(option);
    bool expected = type == "/e:s" || type == "/e:b" || type == "/e:p" || type == "/e:l";
    // Restart and exit to DOS reach the application through the broadcast instead.
    if (type == "/e:r" || type == "/e:d") expected = true;
    EXPECT_EQ(walked, expected) << option;
    auto calls = ExitCalls(pc);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnumWindows") == 1,
              type == "/e:s" || type == "/e:b" || type == "/e:p" || type == "/e:l")
        << option;
  }
}

TEST(ForcedClose, AProcessThatCannotBeOpenedStillGetsTheMessage) {
  Desktop pc;
  AppSpec hung;
  hung.windows = {AppWindow{"Stuck", "Stuck", true, true}};
  pc.apps().start(hung);
  auto answering = pc.apps().start(AppSpec{});
  StartVetoingApp(pc);
  pc.faults().fail("OpenProcess");
  auto app = pc.start("/f:f /h:k");
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'K');
  EXPECT_EQ(WalkEndSessions(answering), 1);
  auto calls = pc.calls();
  // One per window of another process: the shell's two and one each of the three applications.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenProcess"), 5);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "WaitForSingleObject"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "TerminateProcess"), 0);
  EXPECT_EQ(pc.apps().openHandles(app), 0);
}

// ---- Ejection ----

TEST(Eject, RemovableAndCdRomDrivesFromCOnWithAMedium) {
  Desktop pc;
  pc.drives().add('B', DriveKind::Removable);
  pc.drives().add('D', DriveKind::CdRom);
  pc.drives().add('E', DriveKind::CdRom, false);  // empty
  pc.drives().add('F', DriveKind::Removable);
  pc.drives().add('G', DriveKind::Remote);
  pc.drives().add('R', DriveKind::RamDisk);
  pc.drives().add('Z', DriveKind::Fixed);
  auto app = pc.start("/n /e:s /f:e");
  EXPECT_EQ(pc.drives().ejected(), (std::vector<char>{'D', 'F'}));
  // Probe and eject for D: and F:, the probe alone for the empty E:; nothing else is asked.
  auto requests = pc.drives().requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].before.reg_EAX, 0x440Du);
  EXPECT_EQ(requests[0].before.reg_EBX, 4u);
  EXPECT_EQ(requests[0].before.reg_ECX, 0x4866u);
  EXPECT_EQ(requests[0].before.reg_Flags, 1u);
  EXPECT_EQ(requests[1].before.reg_ECX, 0x0849u);
  EXPECT_EQ(requests[2].before.reg_EBX, 5u);
  EXPECT_EQ(requests[3].before.reg_EBX, 6u);
  EXPECT_EQ(pc.apps().openHandles(app), 0);
}

TEST(Eject, NeverBeforeStandbyOrTheScreensaverAndNotWithoutVwin32) {
  for (const char* option : {"/x:h", "/x:s"}) {
    Desktop pc;
    pc.drives().add('D', DriveKind::CdRom);
    pc.start(std::string("/n /f:e ") + option);
    EXPECT_TRUE(pc.drives().requests().empty()) << option;
    auto calls = ExitCalls(pc);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateFileA"), 0) << option;
  }
  Desktop pc;
  pc.drives().add('D', DriveKind::CdRom);
  pc.drives().removeVwin32();
  pc.start("/n /f:e /e:s");
  EXPECT_TRUE(pc.drives().ejected().empty());
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);  // the exit goes on
}

// ---- Programs run before the exit ----

TEST(RunBefore, LaunchRuleWaitsAndOrder) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE", ProgramEndingAfter(seconds(3)));
  pc.files().addProgram("C:\\WINDOWS\\NOTEPAD.EXE", ProgramEndingAfter(seconds(2)));
  pc.files().addDocument("C:\\MY DOCUMENTS\\TODO.TXT", "C:\\WINDOWS\\NOTEPAD.EXE");
  pc.files().addDocument("C:\\MY DOCUMENTS\\ODD.XYZ");
  Store(pc, "RunBeforeExit", "1");
  Store(pc, "ProgramsToRun",
        "C:\\TOOLS\\BACKUP.EXE /full;C:\\MY DOCUMENTS\\TODO.TXT;C:\\MY DOCUMENTS\\ODD.XYZ;"
        "C:\\NOWHERE\\GONE.exe;");
  DWORD before = pc.clock().ticks();
  auto app = pc.start("/n /e:s");
  // The shell reports what it cannot open in its own boxes; the program itself says nothing.
  int shellBoxes = 0;
  while (auto box = pc.openBox()) {
    EXPECT_NE(box->text.find("C:\\"), std::string::npos) << box->text;
    ++shellBoxes;
    pc.user().answer(IDOK);
  }
  EXPECT_EQ(shellBoxes, 2);
  auto starts = pc.files().starts();
  ASSERT_EQ(starts.size(), 4u);
  // ".EXE" in capitals is not the launch rule's ".exe": the shell opens it, argument and all.
  EXPECT_EQ(starts[0].how, "ShellExecuteExA");
  EXPECT_EQ(starts[0].file, "C:\\TOOLS\\BACKUP.EXE /full");
  EXPECT_EQ(starts[1].how, "ShellExecuteExA");
  EXPECT_EQ(starts[1].cbSize, 60u);
  EXPECT_EQ(starts[1].fMask, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS));
  EXPECT_EQ(starts[1].show, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_TRUE(starts[1].started);  // the document opened in its program, which was waited for
  EXPECT_FALSE(starts[2].started);
  EXPECT_EQ(starts[3].how, "CreateProcessA");
  EXPECT_EQ(starts[3].cbSize, 68u);
  EXPECT_FALSE(starts[3].started);
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
  EXPECT_EQ(pc.clock().ticks() - before, 2000u);  // the exit waited for the document's program
  EXPECT_EQ(pc.apps().openHandles(app), 0);
}

TEST(RunBefore, AProgramWithAnArgumentIsStartedAsAProcessAndWaitedFor) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\backup.exe", ProgramEndingAfter(seconds(5)));
  Store(pc, "RunBeforeExit", "1");
  Store(pc, "ProgramsToRun", "C:\\TOOLS\\backup.exe C:\\DATA;");
  DWORD before = pc.clock().ticks();
  auto app = pc.start("/n /e:b");
  auto starts = pc.files().starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].how, "CreateProcessA");
  EXPECT_EQ(starts[0].commandLine, "C:\\TOOLS\\backup.exe C:\\DATA");
  EXPECT_EQ(starts[0].arguments, "C:\\DATA");
  EXPECT_EQ(pc.clock().ticks() - before, 5000u);
  EXPECT_EQ(pc.session().end(), EndKind::Reboot);
  EXPECT_EQ(pc.apps().openHandles(app), 0);
}

TEST(RunBefore, AllSlotsEmptyStartsNothing) {
  Desktop pc;
  Store(pc, "RunBeforeExit", "1");
  pc.start("/n /e:s");
  EXPECT_TRUE(pc.files().starts().empty());
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
}

TEST(RunBefore, AFolderNamedLikeAProgramIsStartedAsAProcessWhichFailsSilently) {
  Desktop pc;
  pc.files().addDocument("C:\\OLD.exe\\LETTER.TXT");
  Store(pc, "RunBeforeExit", "1");
  Store(pc, "ProgramsToRun", "C:\\OLD.exe\\LETTER.TXT;");
  pc.start("/n /e:s");
  ASSERT_EQ(pc.files().starts().size(), 1u);
  EXPECT_EQ(pc.files().starts()[0].how, "CreateProcessA");
  EXPECT_FALSE(pc.files().starts()[0].started);
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
}
