// The end of the session, broadcasts, power, the screen saver, the shell window, WinExec and
// profile strings, as Windows 98 has them.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "machine_test.h"
#include "winsim/machine.h"

using namespace std::chrono_literals;
using machine_test::MakeRecordingWindow;
using machine_test::MessagesOf;
using machine_test::RunLoop;
using machine_test::SeenMessages;
using winsim::AppSpec;
using winsim::AppWindow;
using winsim::Desktop;
using winsim::EndKind;

namespace {

// The lParam bit that tells a window the session ends by logging off (ENDSESSION_LOGOFF). The
// literal is unsigned because 0x80000000 lies above the largest signed 32-bit value.
constexpr LPARAM Logoff = static_cast<LPARAM>(0x80000000u);
// The wParam values of WM_POWERBROADCAST that the standby test compares, in the numbering of the
// PBT_APM constants.
constexpr WPARAM QuerySuspend = 0, QuerySuspendFailed = 2, Suspend = 4, ResumeSuspend = 7;

// A program that answers WM_QUERYENDSESSION with a refusal; it still records the question, so
// tests can tell "asked and refused" from "not asked".
AppSpec Refusing() {
  AppSpec behaviour;
  behaviour.refusesEndSession = true;
  return behaviour;
}

// A program whose window stops answering. Its hang is timed from the start of the program, so a
// test moves the clock to choose whether it counts as hung yet: the limit is five seconds.
AppSpec HungApp() {
  AppSpec behaviour;
  behaviour.windows = {AppWindow{"Frozen", "Frozen", true, true}};
  return behaviour;
}

// The record and the answer to WM_QUERYENDSESSION are static and outlive a test, so each test
// starts from a reset. Without it, the FALSE that one test sets would make recording windows
// refuse in the next.
class Session : public testing::Test {
 protected:
  void SetUp() override { machine_test::ResetRecording(); }
};

}  // namespace

TEST_F(Session, ExitWindowsExAsksEveryWindowThenEndsTheSession) {
  // EWX_LOGOFF is 0, so the last case is told by the absence of the other bits, and it is the one
  // case with a nonzero lParam. Its reserved value of 0xFFFFFFFF has to turn up unchanged in the
  // recorded request.
  const struct {
    UINT flags;
    DWORD reserved;
    EndKind kind;
    LPARAM lParam;
  } cases[] = {
      {EWX_SHUTDOWN, 0, EndKind::ShutDown, 0},
      {EWX_REBOOT, 0, EndKind::Reboot, 0},
      {EWX_SHUTDOWN | EWX_POWEROFF, 0, EndKind::PowerOff, 0},
      {EWX_LOGOFF, 0xFFFFFFFF, EndKind::LogOff, Logoff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // SetUp runs once for the whole test, not once per case, so the loop clears the record itself;
    // otherwise the second case would find four messages or more where it expects two. The Desktop
    // is new as well, since a session can end just once.
    machine_test::ResetRecording();
    Desktop pc;
    auto app = pc.apps().start(AppSpec{});
    HWND own = nullptr;
    BOOL result = FALSE;
    auto probe = pc.startProbe([&] {
      own = MakeRecordingWindow();
      result = ExitWindowsEx(c.flags, c.reserved);
      return 0;
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(pc.session().end(), c.kind);
    ASSERT_EQ(pc.session().exitRequests().size(), 1u);
    EXPECT_EQ(pc.session().exitRequests()[0].reserved, c.reserved);
    EXPECT_TRUE(pc.session().exitRequests()[0].ended);
    // The question comes first and the notice second, so index 0 below is WM_QUERYENDSESSION with
    // the kind of end in lParam, and index 1 is WM_ENDSESSION, whose wParam of TRUE says that the
    // session really ends.
    EXPECT_EQ(app.messages(), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
    EXPECT_EQ(app.received()[0].lParam, c.lParam);
    EXPECT_EQ(app.received()[1].wParam, WPARAM{TRUE});
    // The caller's own window is treated like that of any other program: asked, then told.
    EXPECT_EQ(MessagesOf(own), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
    EXPECT_TRUE(app.ended());
    EXPECT_TRUE(probe.ended());
    EXPECT_FALSE(pc.session().shell());
  }
}

// Windows are asked in the order their programs started, so the three programs stand for the three
// outcomes: asked before the refusal, refusing, and not reached. Changing the order of the start
// calls changes what each one should see.
TEST_F(Session, ARefusalStopsTheEndAndTellsThoseAlreadyAsked) {
  Desktop pc;
  auto before = pc.apps().start(AppSpec{});
  auto refuser = pc.apps().start(Refusing());
  auto after = pc.apps().start(AppSpec{});
  // Starts as the opposite of what is expected, so the FALSE checked below has to come from the
  // call.
  BOOL result = TRUE;
  pc.startProbe([&] {
    result = ExitWindowsEx(EWX_SHUTDOWN, 0);
    return 0;
  });
  EXPECT_FALSE(result);
  EXPECT_FALSE(pc.session().end());
  auto request = pc.session().exitRequests().at(0);
  EXPECT_FALSE(request.ended);
  EXPECT_EQ(request.vetoedBy, refuser.window());
  EXPECT_EQ(request.vetoingPid, refuser.pid());
  EXPECT_EQ(before.messages(), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
  // FALSE in WM_ENDSESSION takes the question back: a program that agreed and got ready to end
  // learns that it goes on.
  EXPECT_EQ(before.received()[1].wParam, WPARAM{FALSE});
  // The refuser gets no WM_ENDSESSION; it was not among those that had agreed.
  EXPECT_EQ(refuser.messages(), std::vector<UINT>{WM_QUERYENDSESSION});
  EXPECT_TRUE(after.messages().empty());
  EXPECT_FALSE(before.ended() || refuser.ended() || after.ended());
}

// A window that closes itself while it refuses: the refusal still names its program.
static LRESULT CALLBACK RefusesAndCloses(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_QUERYENDSESSION) return DefWindowProcA(window, message, wParam, lParam);
  // The handle is dead before the refusal is returned, so the owner can no longer be looked up
  // from the window once the answer arrives.
  DestroyWindow(window);
  return FALSE;
}

TEST_F(Session, AWindowGoneWhileItRefusesStillNamesItsProgram) {
  Desktop pc;
  HWND window = nullptr;
  BOOL result = TRUE;
  auto probe = pc.startProbe([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RefusesAndCloses;
    wc.lpszClassName = "Closing";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "Closing", "closing", 0, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // The window belongs to the calling thread, so its procedure runs inside this call, and the
    // caller vetoes its own request.
    result = ExitWindowsEx(EWX_SHUTDOWN, 0);
    return 0;
  });
  EXPECT_FALSE(result);
  EXPECT_FALSE(pc.session().end());
  // The window no longer exists here; its handle is compared as a plain value, and the process id
  // beside it is what still identifies the program.
  EXPECT_EQ(pc.session().exitRequests().at(0).vetoedBy, window);
  EXPECT_EQ(pc.session().exitRequests().at(0).vetoingPid, pc.apps().pidOf(probe));
}

TEST_F(Session, AProgramCopysWindowIsAskedInItsOwnThreadAndCanRefuse) {
  Desktop pc;
  HWND other = nullptr;
  // This probe stays in its message loop, which is where its thread can take the question that the
  // second probe's call sends. It must be running before that call is made.
  auto listener = pc.startProbe([&] {
    other = MakeRecordingWindow("other copy");
    return RunLoop();
  });
  // RecordingProc reads this flag when the question arrives, so setting it after the window was
  // made is early enough. The probe that ends the session has no window, which leaves the
  // listener's as the one that refuses.
  machine_test::AgreesToEnd() = FALSE;
  BOOL result = TRUE;
  pc.startProbe([&] {
    result = ExitWindowsEx(EWX_REBOOT, 0);
    return 0;
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(pc.session().exitRequests().at(0).vetoedBy, other);
  EXPECT_EQ(pc.session().exitRequests().at(0).vetoingPid, pc.apps().pidOf(listener));
  EXPECT_FALSE(listener.ended());
  // Asked once, and the shell's windows before it were told the session goes on.
  EXPECT_EQ(MessagesOf(other), std::vector<UINT>{WM_QUERYENDSESSION});
  auto shell = pc.session().shell();
  ASSERT_TRUE(shell);
  // The shell has two windows. Both questions precede both notices: answers are gathered first,
  // and the outcome is told afterwards.
  EXPECT_EQ(shell->messages(), (std::vector<UINT>{WM_QUERYENDSESSION, WM_QUERYENDSESSION,
                                                  WM_ENDSESSION, WM_ENDSESSION}));
}

// A thread waiting for its send to another thread takes what that thread sends it meanwhile (as
// under Wine, tests/wine/probes/send-probe.cpp), also when it sends on from there to a third: the
// answers go round and each send returns to the wait it was made in.
TEST_F(Session, ACopyWaitingForItsSendTakesTheMessagesSentToIt) {
  Desktop pc;
  // Static because the window procedures below are lambdas turned into plain function pointers,
  // which cannot capture; they reach the handles and the log this way.
  static HWND asker, answerer, third;
  static std::vector<std::string> order;
  // A static list keeps its contents if the test is repeated in the same process.
  order.clear();
  // The third copy and the answerer start before the asker, so their handles are set and their
  // loops are running when the asker sends its first message.
  auto thirdCopy = pc.startProbe([] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message != WM_USER + 2) return DefWindowProcA(window, message, wParam, lParam);
      order.push_back("third answers");
      // The value travels back through both waits: 41 from the third, returned as it is by the
      // asker's procedure, then raised by 1 in the answerer, so the asker's first send yields 42.
      return 41;
    };
    wc.lpszClassName = "Third";
    RegisterClassA(&wc);
    third = CreateWindowExA(0, "Third", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return RunLoop();
  });
  auto answering = pc.startProbe([] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message != WM_USER) return DefWindowProcA(window, message, wParam, lParam);
      order.push_back("answerer asks back");
      // The asker is at this moment blocked in its own send to this window. If a waiting thread
      // took no messages, the two would wait for each other forever.
      return SendMessageA(asker, WM_USER + 1, 0, 0) + 1;
    };
    wc.lpszClassName = "Answerer";
    RegisterClassA(&wc);
    answerer = CreateWindowExA(0, "Answerer", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return RunLoop();
  });
  LRESULT result = 0;
  auto asking = pc.startProbe([&result] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message != WM_USER + 1) return DefWindowProcA(window, message, wParam, lParam);
      order.push_back("asker asks the third inside its send");
      // A second send from inside the first: the answer of the third must complete this inner wait
      // and leave the outer one, for the answerer, still open.
      return SendMessageA(third, WM_USER + 2, 0, 0);
    };
    wc.lpszClassName = "Asker";
    RegisterClassA(&wc);
    asker = CreateWindowExA(0, "Asker", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Returns after the whole round trip, which is why its log entry has to be the last of the
    // four.
    result = SendMessageA(answerer, WM_USER, 0, 0);
    order.push_back("asker's send returns");
    return RunLoop();
  });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(order, (std::vector<std::string>{"answerer asks back",
                                             "asker asks the third inside its send",
                                             "third answers", "asker's send returns"}));
  EXPECT_FALSE(asking.ended());
  EXPECT_FALSE(answering.ended());
  EXPECT_FALSE(thirdCopy.ended());
}

// Two programs whose timers end the session at the same moment: each asks the other while the
// other waits inside its own ExitWindowsEx for an answer, and takes the other's question there.
// The one whose end gets through first ends the session for both.
TEST_F(Session, TwoProgramsEndingTheSessionAtOnceAnswerEachOther) {
  Desktop pc;
  // Static so that the program lambda needs no capture; cleared because it would keep the handles
  // of an earlier run.
  static std::vector<HWND> windows;
  windows.clear();
  auto program = [] {
    windows.push_back(MakeRecordingWindow("ends the session"));
    // With no window given, the timer's callback is called by DispatchMessageA in the program's
    // own loop, so each ExitWindowsEx runs on the thread of the program that set the timer.
    SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) { ExitWindowsEx(EWX_SHUTDOWN, 0); });
    return RunLoop();
  };
  auto first = pc.startProbe(program);
  auto second = pc.startProbe(program);
  // Both timers are due at the same simulated moment, so one step of the clock sets off both ends.
  pc.clock().advance(1s);
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
  ASSERT_EQ(pc.session().exitRequests().size(), 2u);
  // Two booleans that differ: exactly one request ended the session, without fixing which of them
  // it was.
  EXPECT_NE(pc.session().exitRequests()[0].ended, pc.session().exitRequests()[1].ended);
  EXPECT_TRUE(first.ended());
  EXPECT_TRUE(second.ended());
  // Each window is asked and told by both ends: the first's question and the second's whole end.
  ASSERT_EQ(windows.size(), 2u);
  for (HWND window : windows) {
    std::vector<UINT> messages = MessagesOf(window);
    // Two questions per window, one from each ExitWindowsEx. The notices have just a lower bound,
    // so the test does not depend on how far the losing call gets.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_QUERYENDSESSION), 2) << window;
    EXPECT_GE(std::count(messages.begin(), messages.end(), WM_ENDSESSION), 1) << window;
  }
  for (const machine_test::Seen& seen : SeenMessages()) {
    if (seen.message == WM_ENDSESSION) {
      // A FALSE here would mean that one of the two ends had been called off, although every
      // window agrees.
      EXPECT_EQ(seen.wParam, WPARAM{TRUE});
    }
  }
}

TEST_F(Session, ForceEndsTheSessionWithoutAskingOrTelling) {
  Desktop pc;
  auto refuser = pc.apps().start(Refusing());
  BOOL result = FALSE;
  pc.startProbe([&] {
    result = ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE, 0);
    return 0;
  });
  EXPECT_TRUE(result);
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
  // Neither the question nor the notice arrives, so the program's readiness to refuse has no
  // effect and it is ended all the same.
  EXPECT_TRUE(refuser.messages().empty());
  EXPECT_TRUE(refuser.ended());
}

TEST_F(Session, AHungApplicationIsEndedWhenTheSystemCountsItAsHung) {
  Desktop pc;
  auto hung = pc.apps().start(HungApp());
  pc.clock().advance(2s);  // it hung two seconds ago: three more until it counts as hung
  BOOL result = FALSE;
  DWORD elapsed = 0;
  pc.startProbe([&] {
    // GetTickCount follows the simulated clock, which moves on while ExitWindowsEx waits: 5000 ms
    // until the program counts as hung, less the 2000 already passed, gives 3000.
    DWORD before = GetTickCount();
    result = ExitWindowsEx(EWX_SHUTDOWN, 0);
    elapsed = GetTickCount() - before;
    return 0;
  });
  EXPECT_TRUE(result);
  EXPECT_EQ(elapsed, 3000u);
  // The program is ended from outside without having answered, and its silence does not count as a
  // refusal.
  EXPECT_TRUE(hung.terminated());
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
}

TEST_F(Session, AfterTheEndNothingEndsAgain) {
  Desktop pc;
  BOOL second = TRUE;
  pc.startProbe([&] {
    ExitWindowsEx(EWX_SHUTDOWN, 0);
    // The probe runs on after the session has ended, so it can ask once more. The call fails and
    // the kind of end stays ShutDown, but the request is still recorded, which makes two.
    second = ExitWindowsEx(EWX_REBOOT, 0);
    return 0;
  });
  EXPECT_FALSE(second);
  EXPECT_EQ(pc.session().end(), EndKind::ShutDown);
  EXPECT_EQ(pc.session().exitRequests().size(), 2u);
}

TEST_F(Session, BroadcastReachesApplicationsByItsFlags) {
  // A null recipients pointer stands for every component. The result is 1 when the broadcast goes
  // through and -1 when it stops at the hung program; in that case the first program has the
  // message and those after the hung one do not.
  const struct {
    const char* name;
    DWORD flags;
    bool withRecipients;
    bool ownWindowGetsIt, afterHungGetsIt;
    long result;
  } cases[] = {
      {"force if hung, not the caller", BSF_FORCEIFHUNG | BSF_IGNORECURRENTTASK, true, false,
       true, 1},
      {"to every component, the caller too", BSF_FORCEIFHUNG, false, true, true, 1},
      // The caller's window comes after the hung one, so it is not reached either.
      {"no hang: stops at the hung one", BSF_NOHANG, false, false, false, -1},
      {"posted, not the caller", BSF_POSTMESSAGE | BSF_IGNORECURRENTTASK, true, false, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    machine_test::ResetRecording();
    Desktop pc;
    // Without the shell, the first program's window is the first recipient, which the check of
    // delivered.front() relies on.
    pc.session().removeShell();
    auto first = pc.apps().start(AppSpec{});
    auto hung = pc.apps().start(HungApp());
    auto last = pc.apps().start(AppSpec{});
    // Six seconds is past the five-second limit, so the program already counts as hung when the
    // broadcast reaches it.
    pc.clock().advance(6s);
    HWND own = nullptr;
    long result = 0;
    DWORD recipients = BSM_APPLICATIONS;
    pc.startProbe([&] {
      own = MakeRecordingWindow();
      result = BroadcastSystemMessage(c.flags, c.withRecipients ? &recipients : nullptr,
                                      WM_ENDSESSION, TRUE, 0);
      // The loop keeps the caller and its window alive while the counts below are taken.
      return RunLoop();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(first.messages(), std::vector<UINT>{WM_ENDSESSION});
    EXPECT_TRUE(hung.messages().empty());
    EXPECT_EQ(last.messages().size(), c.afterHungGetsIt ? 1u : 0u);
    EXPECT_EQ(MessagesOf(own).size(), c.ownWindowGetsIt ? 1u : 0u);
    ASSERT_EQ(pc.session().broadcasts().size(), 1u);
    auto record = pc.session().broadcasts()[0];
    EXPECT_EQ(record.flags, c.flags);
    EXPECT_EQ(record.recipients.has_value(), c.withRecipients);
    EXPECT_EQ(record.message, UINT{WM_ENDSESSION});
    EXPECT_EQ(record.wParam, WPARAM{TRUE});
    EXPECT_EQ(record.delivered.front(), first.window());
  }
}

TEST_F(Session, StandbyAsksTheApplicationsUnlessForced) {
  // The force value of 5 is neither FALSE nor TRUE, so the comparison with the recorded request
  // would notice if it were reduced to a plain yes. With force set, the question is skipped and
  // the program just hears of the suspend and the resume.
  const struct {
    const char* name;
    bool refuses, machineRefuses;
    BOOL force, result;
    std::vector<WPARAM> events;
  } cases[] = {
      {"agreed", false, false, FALSE, TRUE, {QuerySuspend, Suspend, ResumeSuspend}},
      {"denied", true, false, FALSE, FALSE, {QuerySuspend, QuerySuspendFailed}},
      {"forced past a denial", true, false, 5, TRUE, {Suspend, ResumeSuspend}},
      {"no power management", false, true, TRUE, FALSE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    AppSpec behaviour;
    behaviour.refusesSuspend = c.refuses;
    auto app = pc.apps().start(behaviour);
    // A machine that cannot suspend fails the call before any program hears of it, even with force
    // set; the request is recorded as not suspended.
    if (c.machineRefuses) pc.session().refuseStandby();
    // Neither TRUE nor FALSE, so both expected results have to be written by the call.
    BOOL result = -1;
    pc.startProbe([&] {
      result = SetSystemPowerState(TRUE, c.force);
      return 0;
    });
    EXPECT_EQ(result, c.result);
    std::vector<WPARAM> events;
    for (const auto& received : app.received()) {
      if (received.message == WM_POWERBROADCAST) events.push_back(received.wParam);
    }
    EXPECT_EQ(events, c.events);
    ASSERT_EQ(pc.session().powerRequests().size(), 1u);
    EXPECT_EQ(pc.session().powerRequests()[0].force, c.force);  // passed on unchanged
    EXPECT_EQ(pc.session().powerRequests()[0].suspended, c.result == TRUE);
    EXPECT_FALSE(app.ended());
  }
}

TEST_F(Session, TheScreenSaverStartsFromTheDesktopWindow) {
  const struct {
    const char* name;
    // No value leaves the installed SYSTEM.INI in place; the other case replaces it with one whose
    // [boot] section names no screen saver.
    std::optional<std::string> systemIni;
    int starts;
  } cases[] = {
      {"as installed", std::nullopt, 1},
      {"none chosen", std::string("[boot]\r\nshell=Explorer.exe\r\n"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    if (c.systemIni) pc.files().setText("C:\\WINDOWS\\SYSTEM.INI", *c.systemIni);
    BOOL posted = FALSE;
    HWND desktop = nullptr, sameDesktop = nullptr;
    pc.startProbe([&] {
      desktop = GetDesktopWindow();
      sameDesktop = GetDesktopWindow();
      // Posting succeeds whether or not a saver is configured, so the return value says nothing
      // about a start; the counter and the saver's window below show that.
      posted = PostMessageA(desktop, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
      return 0;
    });
    EXPECT_TRUE(posted);
    EXPECT_NE(desktop, nullptr);
    EXPECT_EQ(desktop, sameDesktop);
    EXPECT_EQ(pc.session().screensaverStarts(), c.starts);
    EXPECT_EQ(pc.findWindow("WindowsScreenSaverClass", "") != nullptr, c.starts == 1);
  }
}

TEST_F(Session, TheShellEndsOnQuitAndWinExecStartsANewOne) {
  Desktop pc;
  // Kept from before the quit, because shell() refers to the new Explorer once that has started.
  auto old = pc.session().shell();
  ASSERT_TRUE(old);
  // A made-up handle that is not null, so the null expected after the quit must come from
  // FindWindowA.
  HWND found = nullptr, afterQuit = reinterpret_cast<HWND>(1), restarted = nullptr;
  UINT started = 0;
  pc.startProbe([&] {
    found = FindWindowA("Progman", nullptr);
    // WM_QUIT ends the message loop that takes it. The post itself does not wait, yet the shell is
    // gone by the next lookup, so WinExec finds no shell running and Explorer becomes the new one.
    PostMessageA(found, WM_QUIT, 0, 0);
    afterQuit = FindWindowA("progman", nullptr);  // class names compare without case
    started = WinExec("explorer.exe", SW_SHOW);
    restarted = FindWindowA("Progman", "Program Manager");
    return 0;
  });
  EXPECT_EQ(found, old->window(0));
  EXPECT_TRUE(old->ended());
  EXPECT_EQ(afterQuit, nullptr);
  // WinExec reports success with a value above 31; lower values are error codes.
  EXPECT_GT(started, 31u);
  ASSERT_NE(restarted, nullptr);
  EXPECT_NE(restarted, found);
  auto shell = pc.session().shell();
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->window(0), restarted);
  // The bare name was resolved to a full path in upper case, the form in which program paths are
  // recorded.
  EXPECT_EQ(pc.files().starts().at(0).program, "C:\\WINDOWS\\EXPLORER.EXE");
  EXPECT_EQ(pc.files().starts().at(0).show, UINT{SW_SHOW});
}

TEST_F(Session, WithoutAShellThereIsNoProgmanAndASecondExplorerIsAFolderWindow) {
  {
    // The block destroys this machine before the second one is made, so two Desktops do not exist
    // at once.
    Desktop pc;
    HWND none = reinterpret_cast<HWND>(1);
    pc.session().removeShell();
    pc.startProbe([&] {
      none = FindWindowA("Progman", nullptr);
      return 0;
    });
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(pc.session().shell());
  }

  Desktop second;
  auto shell = second.session().shell();
  // The same program as in the restart test, but here a shell is already running, so Explorer
  // opens a folder window and the shell keeps its process id.
  second.startProbe([&] { return static_cast<int>(WinExec("C:\\WINDOWS\\EXPLORER.EXE", SW_SHOW)); });
  auto folder = second.files().startedApp(0);
  ASSERT_TRUE(folder);
  EXPECT_EQ(second.window(folder->window())->className, "ExploreWClass");
  EXPECT_EQ(second.session().shell()->pid(), shell->pid());
}

TEST_F(Session, WinExecRecordsWhatItIsGivenAndStartsWhatItNames) {
  Desktop pc;
  // The file must exist, or starting it would fail with 2 like the missing program rather than
  // with 11 for a file that is no program.
  pc.files().addDocument("C:\\NOTES.TXT");
  UINT launcher = 0, missing = 0, document = 0;
  pc.startProbe([&] {
    launcher = WinExec("C:\\WINDOWS\\Rundll.exe C:\\TOOLS\\COMPANION.DLL,Entry", SW_HIDE);
    missing = WinExec("C:\\NOWHERE\\GONE.EXE /x", SW_SHOW);
    document = WinExec("C:\\NOTES.TXT", SW_SHOW);
    return 0;
  });
  EXPECT_GT(launcher, 31u);
  EXPECT_EQ(missing, 2u);    // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(document, 11u);  // ERROR_BAD_FORMAT
  auto starts = pc.files().starts();
  // Failed starts are recorded too, in call order, with their arguments split off; the started
  // flag tells them apart.
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].how, "WinExec");
  EXPECT_EQ(starts[0].commandLine, "C:\\WINDOWS\\Rundll.exe C:\\TOOLS\\COMPANION.DLL,Entry");
  EXPECT_EQ(starts[0].program, "C:\\WINDOWS\\RUNDLL.EXE");
  EXPECT_EQ(starts[0].arguments, "C:\\TOOLS\\COMPANION.DLL,Entry");
  EXPECT_EQ(starts[0].show, UINT{SW_HIDE});
  EXPECT_TRUE(starts[0].started);
  EXPECT_FALSE(starts[1].started);
  EXPECT_EQ(starts[1].arguments, "/x");
  EXPECT_FALSE(starts[2].started);
  // The launcher runs the entry it is given and ends.
  pc.clock().advance(0ms);
  EXPECT_TRUE(pc.files().startedApp(0)->ended());
}

TEST_F(Session, ProfileStringsFollowThePlatformsRules) {
  const std::string ini =
      "; settings\r\n"
      "[boot]\r\n"
      "shell = Progman.exe \r\n"
      "quoted=\"C:\\A B\\X.EXE\"\r\n"
      "empty=\r\n"
      "\r\n"
      "[Other]\r\n"
      "Key=one\r\n";
  // The expected strings carry explicit lengths because they contain NULs. A list's result leaves
  // out its last NUL: "shell", "quoted" and "empty" take 6 + 7 + 6 = 19 of 20 bytes. A value cut
  // at size 5 keeps 4 characters and one NUL; a list cut at size 8 keeps 6 and two NULs.
  const struct {
    const char* name;
    const char* section;
    const char* key;
    const char* fallback;
    DWORD size;
    const char* file;
    std::string expected;  // what the buffer holds, terminating NULs included
    DWORD result;
  } cases[] = {
      {"value, blanks trimmed", "boot", "shell", "explorer.exe", 260, "system.ini",
       std::string("Progman.exe\0", 12), 11},
      {"names without case", "BOOT", "SHELL", "explorer.exe", 260, "SYSTEM.INI",
       std::string("Progman.exe\0", 12), 11},
      {"quotes dropped", "boot", "quoted", "", 260, "system.ini",
       std::string("C:\\A B\\X.EXE\0", 13), 12},
      {"empty value, not the default", "boot", "empty", "dflt", 260, "system.ini",
       std::string("\0", 1), 0},
      {"missing key", "boot", "nokey", "explorer.exe", 260, "system.ini",
       std::string("explorer.exe\0", 13), 12},
      {"missing section", "nosection", "shell", "explorer.exe", 260, "system.ini",
       std::string("explorer.exe\0", 13), 12},
      {"missing file", "boot", "shell", "explorer.exe", 260, "nofile.ini",
       std::string("explorer.exe\0", 13), 12},
      {"default loses trailing blanks", "boot", "nokey", "abc  ", 260, "system.ini",
       std::string("abc\0", 4), 3},
      {"no default", "boot", "nokey", nullptr, 260, "system.ini", std::string("\0", 1), 0},
      {"cut to size - 1", "boot", "shell", "", 5, "system.ini", std::string("Prog\0", 5), 4},
      {"keys of a section", "boot", nullptr, "", 260, "system.ini",
       std::string("shell\0quoted\0empty\0\0", 20), 19},
      {"sections", nullptr, nullptr, "", 260, "system.ini", std::string("boot\0Other\0\0", 12),
       11},
      {"list cut, two NULs", nullptr, nullptr, "", 8, "system.ini",
       std::string("boot\0O\0\0", 8), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    pc.files().setText("C:\\WINDOWS\\SYSTEM.INI", ini);
    char buffer[300];
    // Fills the whole buffer with a mark that no expected string contains. It is larger than the
    // biggest size passed, 260, so the byte just after the stated size can be checked in every
    // case.
    std::memset(buffer, '#', sizeof buffer);
    DWORD result = 0xBAD;
    pc.startProbe([&] {
      result = GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer, c.size, c.file);
      return 0;
    });
    EXPECT_EQ(result, c.result);
    // Compares by length rather than up to the first NUL, so the separators and the closing NULs
    // of the lists are checked as well.
    EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected);
    EXPECT_EQ(buffer[c.size], '#');  // nothing written past the buffer
  }
}

TEST_F(Session, ALongProfileValueIsCutTo259Characters) {
  Desktop pc;
  pc.files().setText("C:\\WINDOWS\\SYSTEM.INI", "[boot]\r\nshell=" + std::string(300, 'x') + "\r\n");
  // One byte more than the size passed to the call: of the 300 characters 259 fit, the NUL goes to
  // index 259, and index 260 holds the mark that must survive.
  char buffer[261];
  buffer[260] = '#';
  DWORD result = 0;
  pc.startProbe([&] {
    result = GetPrivateProfileStringA("boot", "shell", "explorer.exe", buffer, 260, "system.ini");
    return 0;
  });
  EXPECT_EQ(result, 259u);
  EXPECT_EQ(std::strlen(buffer), 259u);
  EXPECT_EQ(buffer[260], '#');
}

TEST_F(Session, TheInstalledSystemIniNamesExplorerAsTheShell) {
  Desktop pc;
  char buffer[260];
  pc.startProbe([&] {
    // The default differs from the expected name, so a match proves that the entry was read from
    // the installed file.
    GetPrivateProfileStringA("boot", "shell", "none", buffer, sizeof buffer, "system.ini");
    return 0;
  });
  EXPECT_STREQ(buffer, "Explorer.exe");
}
