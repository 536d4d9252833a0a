// Other applications: their windows in the enumeration, process ids and handles, sends with a
// time limit, waits and termination, each as Windows 98 has them on the virtual clock.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "machine_test.h"
#include "winsim/machine.h"

using namespace std::chrono_literals;
using machine_test::MakeRecordingWindow;
using machine_test::RunLoop;
using winsim::AppSpec;
using winsim::AppWindow;
using winsim::Desktop;

namespace {

std::vector<HWND>* g_enumerated = nullptr;
BOOL g_enumResult = FALSE;

BOOL CALLBACK CollectWindow(HWND window, LPARAM) {
  g_enumerated->push_back(window);
  return TRUE;
}

std::vector<HWND> EnumerateAll() {
  std::vector<HWND> windows;
  g_enumerated = &windows;
  g_enumResult = EnumWindows(CollectWindow, 0);
  g_enumerated = nullptr;
  return windows;
}

AppSpec With(void (*change)(AppSpec&)) {
  AppSpec behaviour;
  change(behaviour);
  return behaviour;
}

AppSpec TwoWindowApp() {
  AppSpec behaviour;
  behaviour.commandLine = "C:\\APPS\\EDITOR.EXE";
  behaviour.windows = {AppWindow{"EditorFrame", "Editor", true, false},
                  AppWindow{"EditorHelper", "", false, false}};
  return behaviour;
}

class Apps : public testing::Test {
 protected:
  void SetUp() override { machine_test::ResetRecording(); }
};

}  // namespace

TEST_F(Apps, EnumWindowsListsEveryTopLevelWindowInZOrderFrontFirst) {
  Desktop pc;
  auto editor = pc.apps().start(TwoWindowApp());
  auto gone = pc.apps().start(AppSpec{});
  auto shell = pc.session().shell();
  ASSERT_TRUE(shell);
  HWND own = nullptr;
  std::vector<HWND> listed;
  BOOL result = FALSE;
  pc.apps().hang(gone.window());  // hung windows are listed like any other
  PostMessageA(gone.window(), WM_QUIT, 0, 0);  // a hung window takes no quit: it stays
  auto probe = pc.startProbe([&] {
    own = MakeRecordingWindow();
    listed = EnumerateAll();
    result = g_enumResult;
    return 0;
  });
  (void)probe;
  // Front first: each new window comes up in front of those before it.
  std::vector<HWND> expected = {own, gone.window(), editor.window(1), editor.window(0),
                                shell->window(1), shell->window(0)};
  EXPECT_EQ(listed, expected);  // hidden windows included, the desktop window left out
  EXPECT_TRUE(result);
  EXPECT_FALSE(gone.ended());
}

// A window brought to the front by its program leads the list from then on.
TEST_F(Apps, EnumWindowsFollowsAWindowBroughtToTheFront) {
  Desktop pc;
  auto editor = pc.apps().start(TwoWindowApp());
  HWND own = nullptr;
  std::vector<HWND> before, after;
  pc.startProbe([&] {
    own = MakeRecordingWindow();
    before = EnumerateAll();
    SetForegroundWindow(editor.window(0));
    after = EnumerateAll();
    return 0;
  });
  ASSERT_GE(before.size(), 2u);
  EXPECT_EQ(before[0], own);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0], editor.window(0));
  EXPECT_EQ(after[1], own);
}

TEST_F(Apps, EnumWindowsStopsWhenTheCallbackSaysSoAndSkipsEndedApplications) {
  Desktop pc;
  auto first = pc.apps().start(AppSpec{});
  auto ended = pc.apps().start(AppSpec{});
  PostMessageA(ended.window(), WM_QUIT, 0, 0);  // the test posts as another program would
  int calls = 0;
  BOOL result = TRUE;
  std::vector<HWND> listed;
  pc.startProbe([&] {
    listed = EnumerateAll();
    static int* counter;
    counter = &calls;
    result = EnumWindows([](HWND, LPARAM) -> BOOL { return ++*counter < 2; }, 0);
    return 0;
  });
  EXPECT_TRUE(ended.ended());
  EXPECT_EQ(std::count(listed.begin(), listed.end(), ended.window()), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), first.window()), 1);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(result);
}

TEST_F(Apps, WindowsBelongToTheirProcesses) {
  Desktop pc;
  auto editor = pc.apps().start(TwoWindowApp());
  DWORD editorPid[2] = {0, 0}, ownPid = 0, current = 0, missingPid = 0xDEAD;
  DWORD editorThread = 0, missingThread = 1;
  auto probe = pc.startProbe([&] {
    HWND own = MakeRecordingWindow();
    editorThread = GetWindowThreadProcessId(editor.window(0), &editorPid[0]);
    GetWindowThreadProcessId(editor.window(1), &editorPid[1]);
    GetWindowThreadProcessId(own, &ownPid);
    current = GetCurrentProcessId();
    missingThread = GetWindowThreadProcessId(reinterpret_cast<HWND>(0x7777), &missingPid);
    return 0;
  });
  EXPECT_EQ(editorPid[0], editor.pid());
  EXPECT_EQ(editorPid[1], editor.pid());
  EXPECT_NE(editorThread, 0u);
  EXPECT_EQ(ownPid, current);
  EXPECT_EQ(current, pc.apps().pidOf(probe));
  EXPECT_NE(current, editor.pid());
  EXPECT_EQ(missingThread, 0u);
  EXPECT_EQ(missingPid, 0xDEADu);  // left as it was
}

// SendMessageTimeoutA with WM_QUERYENDSESSION to one window of a simulated application.
TEST_F(Apps, SendMessageTimeoutWaitsOnTheVirtualClock) {
  const struct {
    const char* name;
    std::chrono::milliseconds answerTime;
    std::optional<std::chrono::milliseconds> hungFor;  // how long before the send it hung
    UINT flags, timeoutMs;
    LRESULT returned;
    DWORD elapsedMs;
  } cases[] = {
      {"responsive", 0ms, std::nullopt, SMTO_ABORTIFHUNG, 500, 1, 0},
      {"slow but in time", 200ms, std::nullopt, SMTO_ABORTIFHUNG, 500, 1, 200},
      {"too slow", 800ms, std::nullopt, SMTO_ABORTIFHUNG, 500, 0, 500},
      {"just hung", 0ms, 0ms, SMTO_ABORTIFHUNG, 500, 0, 500},
      // A thread that has taken no message for 5 s counts as hung: no wait at all.
      {"hung for 6 s", 0ms, 6000ms, SMTO_ABORTIFHUNG, 500, 0, 0},
      {"hung for 6 s, plain send", 0ms, 6000ms, SMTO_NORMAL, 500, 0, 500},
      // ABORTIFHUNG gives up when the window comes to count as hung, before a long time-out.
      {"hung for 3 s, long time-out", 0ms, 3000ms, SMTO_ABORTIFHUNG, 10000, 0, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    AppSpec behaviour;
    behaviour.answerTime = c.answerTime;
    auto app = pc.apps().start(behaviour);
    if (c.hungFor) {
      pc.apps().hang(app.window());
      pc.clock().advance(*c.hungFor);
    }
    LRESULT returned = -1;
    DWORD_PTR answer = 0xBAD;
    DWORD elapsed = 0;
    pc.startProbe([&] {
      DWORD before = GetTickCount();
      returned = SendMessageTimeoutA(app.window(), WM_QUERYENDSESSION, 0, 0, c.flags, c.timeoutMs,
                                     &answer);
      elapsed = GetTickCount() - before;
      return 0;
    });
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(elapsed, c.elapsedMs);
    EXPECT_EQ(answer, c.returned ? DWORD_PTR{TRUE} : DWORD_PTR{0xBAD});
    EXPECT_EQ(app.messages().size(), c.returned ? 1u : 0u);
  }
}

TEST_F(Apps, ASlowWindowStillProcessesWhatTimedOut) {
  Desktop pc;
  AppSpec behaviour;
  behaviour.answerTime = 800ms;
  behaviour.endsOnEndSession = true;
  auto app = pc.apps().start(behaviour);
  LRESULT returned = -1;
  pc.startProbe([&] {
    DWORD_PTR answer = 0;
    returned = SendMessageTimeoutA(app.window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 500,
                                   &answer);
    return 0;
  });
  EXPECT_EQ(returned, 0);
  EXPECT_FALSE(app.ended());
  pc.clock().advance(299ms);
  EXPECT_FALSE(app.ended());
  pc.clock().advance(1ms);
  EXPECT_TRUE(app.ended());
  ASSERT_EQ(app.received().size(), 1u);
  EXPECT_EQ(app.received()[0].message, UINT{WM_ENDSESSION});
  EXPECT_EQ(app.received()[0].atMs, 800u);
  EXPECT_EQ(app.endedAtMs(), 800u);
}

TEST_F(Apps, SendAndPostFromAProgramReachASimulatedWindow) {
  Desktop pc;
  AppSpec refusing;
  refusing.refusesEndSession = true;
  auto agreeing = pc.apps().start(AppSpec{});
  auto refuser = pc.apps().start(refusing);
  auto quitter = pc.apps().start(AppSpec{});
  LRESULT agreed = -1, refused = -1;
  BOOL posted = FALSE, postedToEnded = TRUE;
  pc.startProbe([&] {
    agreed = SendMessageA(agreeing.window(), WM_QUERYENDSESSION, 0, 0);
    refused = SendMessageA(refuser.window(), WM_QUERYENDSESSION, 0, 0);
    posted = PostMessageA(quitter.window(), WM_QUIT, 3, 0);
    postedToEnded = PostMessageA(quitter.window(), WM_NULL, 0, 0);
    return 0;
  });
  EXPECT_EQ(agreed, TRUE);
  EXPECT_EQ(refused, FALSE);
  EXPECT_TRUE(posted);
  EXPECT_TRUE(quitter.ended());
  EXPECT_EQ(quitter.exitCode(), 3u);  // the quit message's code ends its loop
  EXPECT_FALSE(postedToEnded);
  ASSERT_EQ(quitter.received().size(), 1u);
  EXPECT_TRUE(quitter.received()[0].posted);
}

TEST_F(Apps, WhatEndsASimulatedApplication) {
  const struct {
    const char* name;
    AppSpec behaviour;
    UINT message;
    WPARAM wParam;
    bool ends;
  } cases[] = {
      {"end session, ends on it", With([](AppSpec& s) { s.endsOnEndSession = true; }),
       WM_ENDSESSION, TRUE, true},
      {"end session, stays", AppSpec{}, WM_ENDSESSION, TRUE, false},
      {"session goes on", With([](AppSpec& s) { s.endsOnEndSession = true; }), WM_ENDSESSION,
       FALSE, false},
      {"quit", AppSpec{}, WM_QUIT, 0, true},
      {"quit ignored", With([](AppSpec& s) { s.endsOnQuit = false; }), WM_QUIT, 0, false},
      {"close of its only window", AppSpec{}, WM_CLOSE, 0, true},
      {"close of one of two windows", With([](AppSpec& s) { s.windows = {AppWindow{}, AppWindow{}}; }),
       WM_CLOSE, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    auto app = pc.apps().start(c.behaviour);
    pc.startProbe([&] { return static_cast<int>(SendMessageA(app.window(), c.message, c.wParam, 0)); });
    EXPECT_EQ(app.ended(), c.ends);
    EXPECT_EQ(app.terminated(), false);
  }
}

TEST_F(Apps, AnApplicationEndsOnItsOwnWhenTheClockPasses) {
  Desktop pc;
  AppSpec behaviour;
  behaviour.endsAfter = 1500ms;
  behaviour.exitCode = 4;
  auto app = pc.apps().start(behaviour);
  pc.clock().advance(1499ms);
  EXPECT_FALSE(app.ended());
  EXPECT_EQ(app.windows().size(), 1u);
  pc.clock().advance(1ms);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 4u);
  EXPECT_TRUE(app.windows().empty());
}

TEST_F(Apps, WaitForSingleObjectOnAProcess) {
  const struct {
    const char* name;
    std::optional<std::chrono::milliseconds> endsAfter;
    DWORD timeoutMs;
    DWORD result, elapsedMs;
  } cases[] = {
      {"ends within the time-out", 300ms, 500, WAIT_OBJECT_0, 300},
      {"ends at the time-out", 500ms, 500, WAIT_OBJECT_0, 500},
      {"ends after the time-out", 800ms, 500, WAIT_TIMEOUT, 500},
      {"never ends", std::nullopt, 500, WAIT_TIMEOUT, 500},
      {"zero time-out", 300ms, 0, WAIT_TIMEOUT, 0},
      {"without a time limit", 10000ms, INFINITE, WAIT_OBJECT_0, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    AppSpec behaviour;
    behaviour.endsAfter = c.endsAfter;
    auto app = pc.apps().start(behaviour);
    DWORD result = 0xBAD, elapsed = 0;
    pc.startProbe([&] {
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, app.pid());
      DWORD before = GetTickCount();
      result = WaitForSingleObject(process, c.timeoutMs);
      elapsed = GetTickCount() - before;
      CloseHandle(process);
      return 0;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(elapsed, c.elapsedMs);
    EXPECT_EQ(app.ended(), c.result == WAIT_OBJECT_0);
  }
}

TEST_F(Apps, WaitsThatCannotWork) {
  Desktop pc;
  auto app = pc.apps().start(AppSpec{});
  auto done = pc.apps().start(AppSpec{});
  PostMessageA(done.window(), WM_QUIT, 0, 0);
  DWORD noRight = 0, closed = 0, bogus = 0, ended = 0xBAD;
  pc.startProbe([&] {
    HANDLE terminateOnly = OpenProcess(PROCESS_TERMINATE, FALSE, app.pid());
    noRight = WaitForSingleObject(terminateOnly, 100);
    CloseHandle(terminateOnly);
    closed = WaitForSingleObject(terminateOnly, 100);
    bogus = WaitForSingleObject(reinterpret_cast<HANDLE>(0x4321), 100);
    return 0;
  });
  EXPECT_EQ(noRight, WAIT_FAILED);
  EXPECT_EQ(closed, WAIT_FAILED);
  EXPECT_EQ(bogus, WAIT_FAILED);
  // An ended process cannot be opened any more.
  pc.startProbe([&] {
    ended = OpenProcess(SYNCHRONIZE, FALSE, done.pid()) == nullptr ? 0 : 1;
    return 0;
  });
  EXPECT_EQ(ended, 0u);
  EXPECT_EQ(pc.clock().ticks() - 1000000, 0u);  // failed waits take no time
}

TEST_F(Apps, AnEndlessWaitFailsTheTestAndEndsTheWaitingProgram) {
  Desktop pc;
  auto app = pc.apps().start(With([](AppSpec& s) { s.commandLine = "C:\\APPS\\FOREVER.EXE"; }));
  bool returned = false;
  winsim::App probe;
  auto failures = machine_test::FailuresOf([&] {
    probe = pc.startProbe([&] {
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, app.pid());
      WaitForSingleObject(process, INFINITE);
      returned = true;
      return 0;
    });
  });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("WaitForSingleObject(INFINITE)"), std::string::npos);
  EXPECT_NE(failures[0].find("FOREVER.EXE"), std::string::npos);
  EXPECT_FALSE(returned);  // the program stops where it waits
  EXPECT_TRUE(probe.ended());
  EXPECT_FALSE(app.ended());
}

TEST_F(Apps, TerminateProcessEndsItWithTheCode) {
  Desktop pc;
  auto app = pc.apps().start(TwoWindowApp());
  BOOL denied = TRUE, terminated = FALSE, again = TRUE;
  DWORD waited = 0xBAD;
  pc.startProbe([&] {
    HANDLE syncOnly = OpenProcess(SYNCHRONIZE, FALSE, app.pid());
    denied = TerminateProcess(syncOnly, 1);
    CloseHandle(syncOnly);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, app.pid());
    terminated = TerminateProcess(process, 7);
    waited = WaitForSingleObject(process, 0);
    again = TerminateProcess(process, 8);
    CloseHandle(process);
    return 0;
  });
  EXPECT_FALSE(denied);
  EXPECT_TRUE(terminated);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_FALSE(again);
  EXPECT_TRUE(app.ended());
  EXPECT_TRUE(app.terminated());
  EXPECT_EQ(app.exitCode(), 7u);
  EXPECT_TRUE(app.windows().empty());
}

TEST_F(Apps, OpenProcessFailsOnDemandAndForUnknownIds) {
  Desktop pc;
  auto first = pc.apps().start(AppSpec{});
  auto second = pc.apps().start(AppSpec{});
  pc.faults().fail("OpenProcess").times(1).onlyFor(std::to_string(first.pid()));
  bool firstTry = true, secondTry = false, other = false, unknown = true, own = false;
  pc.startProbe([&] {
    auto opens = [](DWORD pid) {
      HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, pid);
      if (handle != nullptr) CloseHandle(handle);
      return handle != nullptr;
    };
    firstTry = opens(first.pid());
    secondTry = opens(first.pid());
    other = opens(second.pid());
    unknown = opens(0x7FFF);
    own = opens(GetCurrentProcessId());
    return 0;
  });
  EXPECT_FALSE(firstTry);
  EXPECT_TRUE(secondTry);
  EXPECT_TRUE(other);
  EXPECT_FALSE(unknown);
  EXPECT_TRUE(own);
}

TEST_F(Apps, HandlesAreCountedSoALeakShows) {
  Desktop pc;
  auto app = pc.apps().start(AppSpec{});
  BOOL closedTwice = TRUE;
  auto probe = pc.startProbe([&] {
    HANDLE kept = OpenProcess(SYNCHRONIZE, FALSE, app.pid());
    HANDLE closed = OpenProcess(SYNCHRONIZE, FALSE, app.pid());
    (void)kept;
    CloseHandle(closed);
    closedTwice = CloseHandle(closed);
    return 0;
  });
  EXPECT_FALSE(closedTwice);
  EXPECT_EQ(pc.apps().openHandles(), 1);
  EXPECT_EQ(pc.apps().openHandles(probe), 1);
}

// An application retitles, hides and shows its own window: other programs see each change, and a
// change to a window that is no running application's fails the test.
TEST_F(Apps, AnApplicationRetitlesHidesAndShowsItsWindow) {
  Desktop pc;
  auto editor = pc.apps().start(TwoWindowApp());
  HWND frame = editor.window(0);
  struct Seen {
    std::string title;
    BOOL visible = FALSE;
    bool listed = false;
  };
  auto look = [&] {
    Seen seen;
    pc.startProbe([&] {
      char title[64] = {};
      GetWindowTextA(frame, title, sizeof title);
      seen.title = title;
      seen.visible = IsWindowVisible(frame);
      std::vector<HWND> all = EnumerateAll();
      seen.listed = std::count(all.begin(), all.end(), frame) == 1;
      return 0;
    });
    return seen;
  };
  pc.apps().setTitle(frame, "Report.txt - Editor");
  Seen retitled = look();
  EXPECT_EQ(retitled.title, "Report.txt - Editor");
  EXPECT_TRUE(retitled.visible);
  pc.apps().show(frame, false);
  Seen hidden = look();
  EXPECT_FALSE(hidden.visible);
  EXPECT_TRUE(hidden.listed);  // a hidden window still exists
  EXPECT_EQ(hidden.title, "Report.txt - Editor");
  pc.apps().show(frame, true);
  EXPECT_TRUE(look().visible);

  pc.apps().end(editor);
  std::vector<std::string> failures = machine_test::FailuresOf([&] {
    pc.apps().setTitle(frame, "gone");
    pc.apps().show(frame, true);
  });
  EXPECT_EQ(failures.size(), 2u);
}

// A topmost window (a system-modal box, a menu) stays in front of every other: a window made or
// brought to the front after it comes in front of the others only.
TEST_F(Apps, ATopmostWindowStaysInFrontOfWindowsMadeAndActivatedAfterIt) {
  Desktop pc;
  HWND topmost = nullptr, before = nullptr, after = nullptr;
  std::vector<HWND> made, activated, shownAgain;
  // The probe's three windows in the order EnumWindows gives them (the shell's lie among them).
  auto ownOnly = [&](const std::vector<HWND>& all) {
    std::vector<HWND> own;
    std::copy_if(all.begin(), all.end(), std::back_inserter(own),
                 [&](HWND window) { return window == topmost || window == before || window == after; });
    return own;
  };
  pc.startProbe([&] {
    before = MakeRecordingWindow("before");
    topmost = CreateWindowExA(WS_EX_TOPMOST, "Recorder", "topmost", 0, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    after = MakeRecordingWindow("after");
    made = ownOnly(EnumerateAll());
    SetForegroundWindow(before);
    activated = ownOnly(EnumerateAll());
    ShowWindow(after, SW_SHOW);
    shownAgain = ownOnly(EnumerateAll());
    return 0;
  });
  EXPECT_EQ(made, (std::vector<HWND>{topmost, after, before}));
  EXPECT_EQ(activated, (std::vector<HWND>{topmost, before, after}));
  EXPECT_EQ(shownAgain, (std::vector<HWND>{topmost, after, before}));
}
