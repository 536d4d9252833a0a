// winsim's user side as a person at the machine meets it: modal dialogs, boxes and menus in the
// one modal loop, controls, the dialog manager's keys, queued input, faults and the last error.
#include <chrono>
#include <cstring>

#include "machine_test.h"
#include "templates.h"

using namespace std::chrono_literals;
using machine_test::FailuresOf;
using machine_test::RunLoop;
using templates::Item;
using winsim::Desktop;

namespace {

// ControlsTemplate and PopupMenu are reused by several tests with different contents. That works
// because each test registers them on its own Desktop before starting the probe that loads them.
constexpr WORD MainTemplate = 500, NestedTemplate = 501, ControlsTemplate = 502,
               EditsTemplate = 503, PopupMenu = 600;
// NameEdit is the edit's id in both the main and the nested template, so a lookup by id needs the
// dialog's handle as well to say which edit is meant.
constexpr int NameEdit = 10, AskButton = 101, NestedButton = 102;
constexpr UINT TrayMessage = WM_USER + 9;

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// What the probes' windows and procedures saw.
struct Seen {
  int ticks = 0;
  int boxAnswer = 0;
  INT_PTR nestedResult = 0;
  std::vector<LPARAM> trayNotifications;
  std::vector<std::pair<int, int>> commands;  // control id, notification code
  std::vector<std::string> events;
  char shortRead[8] = {};
  UINT shortCount = 0;
};
// Window and dialog procedures are plain function pointers without captures, so what they see has
// to go through a global. A test that wants to look at one phase alone clears g.events or
// g.commands between its steps.
Seen g;

// A tray notification carries the mouse message in lParam, so that is the value kept; wParam would
// be the icon's id. Everything still goes on to DefWindowProcA, including the messages recorded
// here.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TrayMessage) g.trayNotifications.push_back(lParam);
  if (message == WM_COMMAND) g.events.push_back("WM_COMMAND " + std::to_string(LOWORD(wParam)));
  return DefWindowProcA(window, message, wParam, lParam);
}

// Must run inside a probe, since the class and the window belong to the calling process. A probe
// may call it more than once: the repeated RegisterClassA finds the class already there, its
// result is ignored, and the first registration serves the new window too.
HWND MakeOwner() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "Owner";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "Owner", "owner", 0, 0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
}

// Esc, the Cancel button and the close box all arrive here as the IDCANCEL command, so one test
// covers each way out. It answers 0 to WM_INITDIALOG as well and sets no focus, which makes it the
// "no choice made" case in TheFirstFocusOfADialog.
INT_PTR CALLBACK NestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return 0;
}

INT_PTR CALLBACK MainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wParam)) {
    // MessageBoxA runs its own loop and returns once the box is answered, so g.boxAnswer stays 0
    // while the box is open. This procedure is suspended in the call meanwhile.
    case AskButton: g.boxAnswer = MessageBoxA(dialog, "Go on?", "Ask", MB_OKCANCEL); break;
    case NestedButton:
      // The nested dialog is opened from within the WM_COMMAND of the first, with the first as its
      // owner. That disables the first dialog until the nested one ends, and g.nestedResult is
      // written after that.
      g.nestedResult = DialogBoxParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), dialog,
                                       NestedProc, 0);
      break;
    // 77 differs from the command id IDOK, so a result of 77 can only have come through EndDialog
    // and not from the pressed button's id.
    case IDOK: EndDialog(dialog, 77); break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    default: break;
  }
  return 0;
}

// Records every WM_COMMAND; OK reads the multi-line edit into a small buffer and ends.
INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Ids 302 and 303 exist in the edits template. The controls templates use this procedure too
    // but have no such ids, so there these two calls find no control and change nothing.
    SendDlgItemMessageA(dialog, 302, EM_LIMITTEXT, 3, 0);
    // ES_READONLY stops the user's typing, not the program: the text set here goes in, and the
    // test later checks that a typed "x" left it alone.
    SetDlgItemTextA(dialog, 303, "fixed");
    // TRUE asks the dialog manager to focus the first tab stop; the edits test relies on it to
    // begin typing in 301.
    return TRUE;
  }
  if (message != WM_COMMAND) return 0;
  g.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
  if (LOWORD(wParam) == IDOK) {
    // The capacity given is 5, less than the 8 bytes of g.shortRead, so the cut comes from the
    // argument. "one\r\ntwo" has 8 characters; 4 of them and the NUL fit, which leaves "one\r" and
    // a count of 4. It has to be read before EndDialog, while the control still exists.
    g.shortCount = GetDlgItemTextA(dialog, 304, g.shortRead, 5);
    EndDialog(dialog, IDOK);
  }
  if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return 0;
}

// Reduces the recorded commands to clicks, in order and with repeats. BN_CLICKED and STN_CLICKED
// are both 0, so a click on a static with SS_NOTIFY passes the filter as well, while edit
// notifications such as EN_CHANGE have other codes and drop out.
std::vector<int> ClickedIds() {
  std::vector<int> ids;
  for (auto [id, code] : g.commands) {
    if (code == BN_CLICKED) ids.push_back(id);
  }
  return ids;
}

class User : public testing::Test {
 protected:
  // Resets g alone. The other globals here (g_menu, g_flags, g_prepared, g_greyOnOpen,
  // g_focusEvents) keep what an earlier test left, for example TPM_RETURNCMD in g_flags, so a test
  // that depends on one must set it first.
  void SetUp() override { g = Seen{}; }
};

// The order of the items matters: the edit comes first in both dialogs, so it is the first tab
// stop and has the focus when the dialog opens. "Main" has a default button for Enter to press;
// "Nested" has none and ends through Cancel.
void AddMachineryTemplates(Desktop& pc) {
  pc.dialogs().addProbeTemplate(
      MainTemplate,
      templates::Dialog("Main", DS_MODALFRAME,
                        {Item{templates::Edit, NameEdit, "", WS_TABSTOP | WS_BORDER},
                         Item{templates::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
                         Item{templates::Button, AskButton, "&Ask", WS_TABSTOP},
                         Item{templates::Button, NestedButton, "&Nested", WS_TABSTOP},
                         Item{templates::Button, IDCANCEL, "Cancel", WS_TABSTOP}}));
  pc.dialogs().addProbeTemplate(
      NestedTemplate,
      templates::Dialog("Nested", DS_MODALFRAME,
                        {Item{templates::Edit, NameEdit, "", WS_TABSTOP | WS_BORDER},
                         Item{templates::Button, IDCANCEL, "Cancel", WS_TABSTOP}}));
}

}  // namespace

// The whole machinery at once: a dialog's button opens a box, another a nested dialog; while it is
// open a timer fires and a tray click arrives; Esc closes the nested dialog, Enter presses the
// default button of the first, and DialogBoxParamA returns what EndDialog was given.
TEST_F(User, ModalDialogsBoxesTimersAndTrayClicksInOneLoop) {
  Desktop pc;
  AddMachineryTemplates(pc);
  HWND owner = nullptr;
  INT_PTR result = 0;
  BOOL ownerEnabledAfter = FALSE;
  // startProbe comes back once the body has ended or waits in a message loop. Here it waits inside
  // DialogBoxParamA, which is why the dialog can be looked up right after; result and
  // ownerEnabledAfter are not written until the dialog ends.
  auto probe = pc.startProbe([&] {
    owner = MakeOwner();
    NOTIFYICONDATAA icon{};
    icon.cbSize = 88;
    icon.hWnd = owner;
    // NIF_MESSAGE says that uCallbackMessage is valid. Without it the owner would get no
    // notifications for the icon.
    icon.uFlags = NIF_MESSAGE;
    icon.uCallbackMessage = TrayMessage;
    Shell_NotifyIconA(NIM_ADD, &icon);
    // A timer without a window calls its procedure from DispatchMessage in whatever loop the
    // thread is running, so it ticks inside the dialogs' modal loops too. The lambda has no
    // captures because it must convert to a plain function pointer, hence the count in g.
    SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) { ++g.ticks; });
    result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(MainTemplate), owner, MainProc, 0);
    // Read straight after the call, so it shows that the owner is enabled again by the time
    // DialogBoxParamA returns.
    ownerEnabledAfter = IsWindowEnabled(owner);
    return 0;
  });
  HWND main = pc.dialogs().find("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(pc.foreground(), main);
  EXPECT_FALSE(pc.window(owner)->enabled);  // the owner is disabled while its dialog runs

  // A control can be named with or without its "&": here "Ask" finds "&Ask", and further down
  // "&Nested" is given with it.
  pc.user().press("Ask");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Go on?");
  EXPECT_FALSE(pc.window(main)->enabled);
  pc.user().answer(IDCANCEL);
  EXPECT_EQ(g.boxAnswer, IDCANCEL);
  EXPECT_TRUE(pc.window(main)->enabled);

  pc.user().press("&Nested");
  HWND nested = pc.dialogs().find("Nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_FALSE(pc.window(main)->enabled);
  // FailuresOf runs the step and hands back the failures it reported, so that an expected refusal
  // can be examined without failing the test. The Desktop still counts it, which is the 1 checked
  // at the end.
  auto refused = FailuresOf([&] { pc.user().click(main, IDOK); });
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("\"Main\" is disabled"), std::string::npos) << refused[0];
  // With a period of 1000 ms, 2500 ms covers the ticks at 1000 and 2000; the third would come at
  // 3000. Two dialogs are open at this point, and the innermost loop dispatches the timer.
  pc.clock().advance(2500ms);
  EXPECT_EQ(g.ticks, 2);
  // The owner is disabled by its dialog here. That shuts out mouse and keyboard input to the
  // window, but the tray's notification is an ordinary message and still arrives.
  pc.tray().click(probe);
  EXPECT_EQ(g.trayNotifications, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  pc.user().type("abc");  // the first tab stop has the focus
  EXPECT_EQ(pc.dialogs().text(nested, NameEdit), "abc");
  // Esc goes to the nested dialog alone. Its end lets MainProc's DialogBoxParamA return, which
  // stores g.nestedResult and enables the first dialog again.
  pc.user().key("escape");
  EXPECT_EQ(g.nestedResult, IDCANCEL);
  EXPECT_FALSE(pc.window(nested));
  EXPECT_TRUE(pc.window(main)->enabled);

  pc.user().click(main, NameEdit);  // away from the button that has the focus since its click
  pc.user().key("enter");
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(result, 77);
  EXPECT_TRUE(ownerEnabledAfter);
  EXPECT_FALSE(pc.window(main));
  EXPECT_EQ(pc.failures(), 1);  // the refused click only
}

// The nested dialog opens over the first dialog's own owner, as a program's hidden main window
// opens each of its dialogs; the owner is made the foreground window first, as before a popup
// menu from the icon.
INT_PTR CALLBACK SameOwnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wParam) == NestedButton) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    SetForegroundWindow(owner);
    g.nestedResult = DialogBoxParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), owner, NestedProc, 0);
  }
  if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return 0;
}

// Two dialogs of one hidden owner, the upper closed by its close box: the owner, hidden and still
// disabled by the lower one, cannot be activated, so the lower one is, with the focus back on the
// control that had it.
TEST_F(User, ADialogClosedOverAnotherOfItsHiddenOwnerActivatesTheOneBeneath) {
  Desktop pc;
  AddMachineryTemplates(pc);
  HWND owner = nullptr;
  auto probe = pc.startProbe([&] {
    owner = MakeOwner();
    return static_cast<int>(
        DialogBoxParamA(Module(), MAKEINTRESOURCEA(MainTemplate), owner, SameOwnerProc, 0));
  });
  HWND main = pc.dialogs().find("Main");
  ASSERT_NE(main, nullptr);
  pc.user().press("&Nested");
  HWND nested = pc.dialogs().find("Nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(pc.foreground(), nested);

  pc.user().closeBox(nested);
  EXPECT_EQ(g.nestedResult, IDCANCEL);
  EXPECT_FALSE(pc.window(nested));
  EXPECT_FALSE(pc.window(owner)->enabled);
  EXPECT_EQ(pc.foreground(), main);
  EXPECT_TRUE(pc.dialogs().control(main, NestedButton)->focused);
  pc.user().key("escape");  // reaches the dialog beneath, which now has the keys
  EXPECT_TRUE(probe.ended());
}

// The question asked before an exit (system-modal, owned by no window) with a dialog opened from
// the icon meanwhile, inside the box's loop and beneath the box: No ends the box at once, as
// EndDialog ends a dialog (hidden, the dialog beneath activated with its focus), and the box's
// call returns the answer once the dialog's loop has ended.
LRESULT CALLBACK OpensNestedOnTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TrayMessage && lParam == WM_LBUTTONUP) {
    g.nestedResult = DialogBoxParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), window, NestedProc, 0);
    g.events.push_back("nested ended, answer " + std::to_string(g.boxAnswer));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(User, AnAnsweredBoxGoesAtOnceAndReturnsWhenTheDialogOpenedInsideItsLoopEnds) {
  Desktop pc;
  AddMachineryTemplates(pc);
  auto probe = pc.startProbe([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = OpensNestedOnTrayProc;
    wc.lpszClassName = "TrayOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "TrayOwner", "owner", 0, 0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
    NOTIFYICONDATAA icon{};
    icon.cbSize = 88;
    icon.hWnd = owner;
    icon.uFlags = NIF_MESSAGE;
    icon.uCallbackMessage = TrayMessage;
    Shell_NotifyIconA(NIM_ADD, &icon);
    g.boxAnswer = MessageBoxA(nullptr, "Are you sure?", "Confirm", MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
    g.events.push_back("box returned " + std::to_string(g.boxAnswer));
    return 0;
  });
  ASSERT_TRUE(pc.openBox());
  HWND box = pc.openBox()->window;
  pc.tray().click(probe);
  HWND nested = pc.dialogs().find("Nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(pc.openBox()->window, box);  // the topmost box stays in front of the dialog

  pc.user().answer(IDNO);
  EXPECT_FALSE(pc.openBox());  // hidden at once, though its loop still waits
  EXPECT_TRUE(pc.window(box));
  EXPECT_EQ(g.boxAnswer, 0);
  EXPECT_EQ(pc.foreground(), nested);
  EXPECT_TRUE(pc.dialogs().control(nested, NameEdit)->focused);

  pc.user().key("escape");  // the dialog beneath has the keys
  EXPECT_EQ(g.nestedResult, IDCANCEL);
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(g.events, (std::vector<std::string>{"nested ended, answer 0", "box returned 7"}));
  EXPECT_FALSE(pc.window(box));
  EXPECT_EQ(pc.failures(), 0);
}

// Two programs, each with its box: the one whose box came in front later has the foreground, and
// the other is left with no active window and no focus while it is behind. When the front box
// goes with its program, the other box is activated again in its own thread, with the focus on
// the button it had.
TEST_F(User, AProgramBehindAnotherKeepsNoFocusAndGetsItBackWhenTheOtherGoes) {
  Desktop pc;
  int firstAnswer = 0;
  auto first = pc.startProbe([&] {
    firstAnswer = MessageBoxA(nullptr, "first", "Confirm", MB_YESNO);
    return 0;
  });
  ASSERT_TRUE(pc.openBox());
  HWND firstBox = pc.openBox()->window;
  pc.user().key("tab");  // from Yes onto No
  ASSERT_TRUE(pc.dialogs().control(firstBox, IDNO)->focused);

  auto second = pc.startProbe([&] { return MessageBoxA(nullptr, "second", "Error", MB_OK); });
  HWND secondBox = pc.openBox()->window;
  ASSERT_NE(secondBox, firstBox);
  EXPECT_EQ(pc.foreground(), secondBox);
  EXPECT_TRUE(pc.dialogs().control(secondBox, IDOK)->focused);
  EXPECT_FALSE(pc.dialogs().control(firstBox, IDNO)->focused);
  EXPECT_FALSE(pc.dialogs().control(firstBox, IDYES)->focused);

  pc.user().answer(IDOK);
  EXPECT_TRUE(second.ended());
  EXPECT_EQ(pc.foreground(), firstBox);
  EXPECT_TRUE(pc.dialogs().control(firstBox, IDNO)->focused);
  pc.user().key("enter");  // the keys reach the first box again: No
  EXPECT_TRUE(first.ended());
  EXPECT_EQ(firstAnswer, IDNO);
  EXPECT_EQ(pc.failures(), 0);
}

// A dialog that ends itself while it is being made never shows and never disables its owner; the
// result EndDialog gave is what DialogBoxParamA returns, and the loop runs no further.
TEST_F(User, ADialogEndedDuringItsInitialisationReturnsAtOnce) {
  Desktop pc;
  AddMachineryTemplates(pc);
  INT_PTR result = 0;
  BOOL ownerEnabled = FALSE;
  auto probe = pc.startProbe([&] {
    HWND owner = MakeOwner();
    result = DialogBoxParamA(
        Module(), MAKEINTRESOURCEA(NestedTemplate), owner,
        [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
          // 42 is neither IDOK nor IDCANCEL, so the value checked below must be the one passed
          // here. EndDialog during initialisation marks the dialog as ended; it does not leave
          // this procedure.
          if (message == WM_INITDIALOG) EndDialog(dialog, 42);
          // WM_SHOWWINDOW is sent when a window is about to be shown, so the empty g.events below
          // is the evidence that the dialog never appeared.
          if (message == WM_SHOWWINDOW) g.events.push_back("shown");
          return 0;
        },
        0);
    ownerEnabled = IsWindowEnabled(owner);
    return 0;
  });
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(ownerEnabled);
  EXPECT_EQ(g.events, std::vector<std::string>{});
  EXPECT_EQ(pc.dialogs().find("Nested"), nullptr);
  EXPECT_EQ(pc.failures(), 0);
}

TEST_F(User, CheckBoxesAndRadioGroupsTickAsClickedAndNotifyTheDialog) {
  Desktop pc;
  pc.dialogs().addProbeTemplate(
      ControlsTemplate,
      templates::Dialog("Controls", 0,
                        {Item{templates::Button, 201, "&Check", BS_AUTOCHECKBOX | WS_TABSTOP},
                         Item{templates::Button, 202, "", BS_GROUPBOX | WS_GROUP},
                         Item{templates::Button, 203, "A", BS_AUTORADIOBUTTON | WS_GROUP},
                         Item{templates::Button, 204, "B", BS_AUTORADIOBUTTON},
                         Item{templates::Button, 205, "C", BS_AUTORADIOBUTTON},
                         Item{templates::Button, 206, "D", BS_AUTORADIOBUTTON | WS_GROUP},
                         Item{templates::Button, 207, "Off", WS_DISABLED},
                         Item{templates::Static, 208, "Link", SS_NOTIFY},
                         Item{templates::Static, 209, "Label", 0},
                         Item{templates::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP}}));
  HWND dialog = nullptr;
  // 9 is no BST_ value, so the check below fails if the probe never gets as far as writing it.
  UINT checkedAfterCall = 9;
  pc.startProbe([&] {
    // A dialog made by CreateDialogParamA is modeless: the call returns at once, which lets the
    // body set the checks before the dialog is shown. In exchange the body has to run a message
    // loop itself.
    dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(ControlsTemplate), nullptr,
                                RecordingProc, 0);
    CheckDlgButton(dialog, 206, BST_CHECKED);
    // Checks 205 and clears the others from 203 to 205. 206 lies outside that range and keeps the
    // check it got one line earlier, so the steps start from 201=0, 203=0, 204=0, 205=1, 206=1.
    CheckRadioButton(dialog, 203, 205, 205);
    checkedAfterCall = IsDlgButtonChecked(dialog, 205);
    ShowWindow(dialog, SW_SHOW);
    return RunLoop();
  });
  EXPECT_EQ(checkedAfterCall, UINT{BST_CHECKED});
  // Drops what the setup may have recorded, so that ClickedIds() below tells of the user's clicks
  // alone.
  g.commands.clear();
  // The rows build on each other: each gives the state after its click on top of those before it.
  // The first click turns 201 on and leaves 205 and 206 as the probe set them; the last turns 201
  // off again.
  const struct {
    int click;
    std::vector<UINT> checks;  // 201, 203, 204, 205, 206 afterwards
  } steps[] = {
      {201, {1, 0, 0, 1, 1}},
      {203, {1, 1, 0, 0, 1}},  // the group A-C: one checked, the rest cleared; D is its own group
      {204, {1, 0, 1, 0, 1}},
      {204, {1, 0, 1, 0, 1}},  // clicking the checked one again changes nothing
      {201, {0, 0, 1, 0, 1}},
  };
  for (const auto& step : steps) {
    pc.user().click(dialog, step.click);
    std::vector<UINT> checks;
    // The ids must stand in the order of the columns of checks, as the two vectors are compared
    // position by position.
    for (int id : {201, 203, 204, 205, 206}) checks.push_back(pc.dialogs().control(dialog, id)->checked);
    EXPECT_EQ(checks, step.checks) << "after clicking " << step.click;
  }
  pc.user().press("Link");   // SS_NOTIFY: STN_CLICKED
  pc.user().press("Label");  // no SS_NOTIFY: the click goes to the dialog, nothing is told
  // 204 appears twice because a click on a radio button that is already checked still notifies the
  // dialog, though no check changes. 208 is there through SS_NOTIFY, and 209 is missing for the
  // lack of it.
  EXPECT_EQ(ClickedIds(), (std::vector<int>{201, 203, 204, 204, 201, 208}));
  auto refused = FailuresOf([&] { pc.user().press("Off"); });
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("\"Off\" is disabled"), std::string::npos);
  // The failure text also describes the screen; this is the disabled button's entry in it, with
  // class, id, label and state.
  EXPECT_NE(refused[0].find("Button 207 \"Off\" [disabled]"), std::string::npos) << refused[0];
}

TEST_F(User, EditsTakeTypedTextByTheirStylesAndTheDialogKeysMoveAndPress) {
  Desktop pc;
  pc.dialogs().addProbeTemplate(
      EditsTemplate,
      templates::Dialog("Edits", DS_MODALFRAME,
                        {Item{templates::Edit, 301, "", ES_UPPERCASE | WS_TABSTOP},
                         Item{templates::Edit, 302, "", WS_TABSTOP},
                         Item{templates::Edit, 303, "", ES_READONLY | WS_TABSTOP},
                         Item{templates::Edit, 304, "", ES_MULTILINE | WS_TABSTOP},
                         Item{templates::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
                         Item{templates::Button, IDCANCEL, "Cancel", WS_TABSTOP}}));
  INT_PTR result = 0;
  auto probe = pc.startProbe([&] {
    result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(EditsTemplate), nullptr, RecordingProc, 0);
    return 0;
  });
  HWND dialog = pc.dialogs().find("Edits");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(pc.dialogs().control(dialog, 301)->focused);
  // ES_UPPERCASE converts as the characters go in, so the stored text is "HELLO".
  pc.user().type("hello");
  pc.user().key("tab");
  pc.user().type("abcdef");  // the limit of 3 applies to typing
  pc.user().key("tab");
  pc.user().type("x");  // read-only
  pc.user().key("tab");
  pc.user().type("one");
  pc.user().key("ctrl+enter");  // a new line in a multi-line edit without ES_WANTRETURN
  pc.user().type("two");
  EXPECT_EQ(pc.dialogs().text(dialog, 301), "HELLO");
  EXPECT_EQ(pc.dialogs().text(dialog, 302), "abc");
  EXPECT_EQ(pc.dialogs().text(dialog, 303), "fixed");
  // The line break is stored as two characters, CR and LF. The cut read in RecordingProc falls
  // exactly between them.
  EXPECT_EQ(pc.dialogs().text(dialog, 304), "one\r\ntwo");
  // Goes back through the tab order from 304 to 303; the next Tab returns to 304, so Enter is
  // pressed in the multi-line edit and not in a single-line one.
  pc.user().key("shift+tab");
  EXPECT_TRUE(pc.dialogs().control(dialog, 303)->focused);
  pc.user().key("tab");
  pc.user().key("enter");  // Enter in that edit presses the default button
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(result, IDOK);
  EXPECT_STREQ(g.shortRead, "one\r");  // cut at the capacity, with its NUL
  EXPECT_EQ(g.shortCount, 4u);
}

TEST_F(User, FillReplacesAFieldAndTheCloseBoxIsCancel) {
  Desktop pc;
  AddMachineryTemplates(pc);
  INT_PTR result = 0;
  pc.startProbe([&] {
    result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), nullptr, NestedProc, 0);
    return 0;
  });
  HWND nested = pc.dialogs().find("Nested");
  // Typed first so that fill has something to replace: if it merely typed, the field would hold
  // "oldnew".
  pc.user().type("old");
  pc.user().fill(nested, NameEdit, "new");
  EXPECT_EQ(pc.dialogs().text(nested, NameEdit), "new");
  // The dialog manager turns the close box's WM_CLOSE into an IDCANCEL command, which NestedProc
  // answers with EndDialog.
  pc.user().closeBox(nested);
  EXPECT_EQ(result, IDCANCEL);
}

namespace {

// MenuOwnerProc reads g_menu and g_flags anew at each WM_USER, so a test can change the flags
// between two openings. g_menu must be set before the first WM_USER is posted.
HMENU g_menu = nullptr;
UINT g_flags = 0;

// WM_USER opens the probe's popup menu as a tray program does.
LRESULT CALLBACK MenuOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    // A tray program's window has to be in the foreground before the menu opens, or the menu would
    // not close when the user clicks elsewhere. The WM_NULL posted afterwards is the other half of
    // that well-known recipe.
    SetForegroundWindow(window);
    POINT at{};
    GetCursorPos(&at);
    // Returns once the menu has closed. Without TPM_RETURNCMD the value does not tell whether an
    // item was picked; with it the value is the picked item's id, or 0 for none.
    BOOL returned = TrackPopupMenuEx(g_menu, g_flags, at.x, at.y, window, nullptr);
    g.events.push_back("returned " + std::to_string(returned));
    PostMessageA(window, WM_NULL, 0, 0);
    return 0;
  }
  if (message == WM_COMMAND) g.events.push_back("WM_COMMAND " + std::to_string(LOWORD(wParam)));
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(User, APopupMenuShowsItsStatesAndPostsThePickedCommandWhenItHasClosed) {
  Desktop pc;
  pc.dialogs().addProbeMenu(PopupMenu,
                            templates::Menu({{"&One", 11, 0, {}},
                                             {"&Two", 12, MF_GRAYED, {}},
                                             {"", 0, 0, {}},
                                             {"&More", 0, 0, {{"&Three", 13, 0, {}}}}}));
  HWND owner = nullptr;
  UINT stateOfThree = 0, stateOfMore = 0, wasEnabled = 9;
  pc.startProbe([&] {
    g_menu = GetSubMenu(LoadMenuA(Module(), MAKEINTRESOURCEA(PopupMenu)), 0);
    CheckMenuItem(g_menu, 13, MF_BYCOMMAND | MF_CHECKED);  // found inside the popup
    wasEnabled = static_cast<UINT>(EnableMenuItem(g_menu, 0, MF_BYPOSITION | MF_GRAYED));
    EnableMenuItem(g_menu, 0, MF_BYPOSITION | MF_ENABLED);
    stateOfThree = GetMenuState(g_menu, 13, MF_BYCOMMAND);
    stateOfMore = GetMenuState(g_menu, 3, MF_BYPOSITION);
    WNDCLASSA wc{};
    wc.lpfnWndProc = MenuOwnerProc;
    wc.lpszClassName = "MenuOwner";
    RegisterClassA(&wc);
    owner = CreateWindowExA(0, "MenuOwner", "", 0, 0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
    return RunLoop();
  });
  EXPECT_EQ(wasEnabled, UINT{MF_ENABLED});
  EXPECT_EQ(stateOfThree, UINT{MF_CHECKED});
  EXPECT_EQ(stateOfMore, UINT{MF_POPUP | (1u << 8)});

  pc.post(owner, WM_USER);
  auto menu = pc.openMenu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 4u);
  EXPECT_TRUE(menu->items[1].grayed);
  EXPECT_TRUE(menu->items[2].separator);
  EXPECT_TRUE(menu->items[3].items[0].checked);
  auto refused = FailuresOf([&] { pc.user().pick("&Two"); });
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("\"&Two\" is greyed"), std::string::npos);
  EXPECT_TRUE(pc.openMenu());  // still open
  pc.user().pick("Three");
  EXPECT_FALSE(pc.openMenu());
  // The command arrives after TrackPopupMenuEx has returned.
  EXPECT_EQ(g.events, (std::vector<std::string>{"returned 1", "WM_COMMAND 13"}));

  g.events.clear();
  pc.post(owner, WM_USER);
  pc.user().dismissMenu();
  pc.post(owner, WM_USER);
  pc.user().key("m");  // the keyboard: "&More" opens, then "&Three"
  pc.user().key("t");
  EXPECT_EQ(g.events, (std::vector<std::string>{"returned 1", "returned 1", "WM_COMMAND 13"}));

  // The letter of the greyed "&Two" closes the menu, and no command comes.
  g.events.clear();
  pc.post(owner, WM_USER);
  pc.user().key("t");
  EXPECT_FALSE(pc.openMenu());
  EXPECT_EQ(g.events, (std::vector<std::string>{"returned 1"}));

  g.events.clear();
  g_flags = TPM_RETURNCMD;
  pc.post(owner, WM_USER);
  pc.user().pick("One");
  EXPECT_EQ(g.events, (std::vector<std::string>{"returned 11"}));  // returned, not posted
}

namespace {

// The popups the owner was asked to prepare, with the position of the item that opened each; a
// popup of the position `greyOnOpen` greys its first item as it opens.
std::vector<std::pair<HMENU, int>> g_prepared;
// -1 matches no position, since LOWORD(lParam) is between 0 and 65535, and so turns the greying
// off.
int g_greyOnOpen = -1;

LRESULT CALLBACK PreparingOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) {
    auto popup = reinterpret_cast<HMENU>(wParam);
    g_prepared.emplace_back(popup, LOWORD(lParam));
    // The outermost popup reports position 0 although no item opened it. Without the comparison
    // with g_menu, a g_greyOnOpen of 0 would grey the first item of the whole menu as well.
    if (popup != g_menu && LOWORD(lParam) == g_greyOnOpen) {
      EnableMenuItem(popup, 0, MF_BYPOSITION | MF_GRAYED);
    }
  }
  // MenuOwnerProc goes on to do the rest: opening the menu at WM_USER, recording commands and the
  // default handling.
  return MenuOwnerProc(window, message, wParam, lParam);
}

}  // namespace

// A pick goes as the user's pointer does: every popup on the way is clicked open, and the owner
// prepares it (WM_INITMENUPOPUP with the popup and the position that opened it) before its item is
// clicked; what the owner changes there is what the user meets. The keyboard opens popups the same.
TEST_F(User, PickingThroughPopupsOpensEachAndTheOwnerPreparesIt) {
  Desktop pc;
  pc.dialogs().addProbeMenu(
      PopupMenu, templates::Menu({{"&One", 11, 0, {}},
                                  {"&More", 0, 0, {{"&Deeper", 0, 0, {{"&Four", 14, 0, {}}}}}},
                                  {"&Late", 0, 0, {{"&Five", 15, 0, {}}}}}));
  HWND owner = nullptr;
  HMENU more = nullptr, deeper = nullptr;
  g_prepared.clear();
  // Position 2 is "&Late", so its one item "&Five" turns grey as that popup opens. The path to
  // "&Four" uses positions 1 and 0 and is not touched.
  g_greyOnOpen = 2;
  g_flags = 0;
  pc.startProbe([&] {
    g_menu = GetSubMenu(LoadMenuA(Module(), MAKEINTRESOURCEA(PopupMenu)), 0);
    // The handles are fetched in the probe, which owns the menu, and kept so that the test can
    // tell which popup each WM_INITMENUPOPUP was for.
    more = GetSubMenu(g_menu, 1);
    deeper = GetSubMenu(more, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PreparingOwnerProc;
    wc.lpszClassName = "PreparingOwner";
    RegisterClassA(&wc);
    owner = CreateWindowExA(0, "PreparingOwner", "", 0, 0, 0, 0, 0, nullptr, nullptr, Module(),
                            nullptr);
    return RunLoop();
  });
  pc.post(owner, WM_USER);
  pc.user().pick("Four");
  // One entry for each level from the outside in: the menu itself, "&More" at position 1 of it,
  // then "&Deeper" at position 0 of "&More". The pick named only "Four"; the popups in between
  // were opened on the way.
  EXPECT_EQ(g_prepared, (std::vector<std::pair<HMENU, int>>{{g_menu, 0}, {more, 1}, {deeper, 0}}));
  EXPECT_FALSE(pc.openMenu());
  EXPECT_EQ(g.events, (std::vector<std::string>{"returned 1", "WM_COMMAND 14"}));

  // "Five" is open to pick until its popup opens and the owner greys it: the click on it is the
  // user's, and the menu stays open with the popup showing.
  g_prepared.clear();
  g.events.clear();
  pc.post(owner, WM_USER);
  auto refused = FailuresOf([&] { pc.user().pick("Five"); });
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("\"&Five\" is greyed"), std::string::npos) << refused[0];
  ASSERT_EQ(g_prepared.size(), 2u);
  EXPECT_EQ(g_prepared[1].second, 2);
  EXPECT_TRUE(pc.openMenu());
  // TrackPopupMenuEx has not returned while the menu is open, so not even its "returned" line is
  // there.
  EXPECT_EQ(g.events, std::vector<std::string>{});
  // Closes the menu so that the next WM_USER opens a new one. This records a "returned 1", so
  // g.events has to be cleared after it and not before.
  pc.user().dismissMenu();

  g_prepared.clear();
  g.events.clear();
  pc.post(owner, WM_USER);
  // Each letter is the mnemonic of one level: "&More", "&Deeper", "&Four". g_prepared must come
  // out the same as it did for the pointer.
  pc.user().key("m");
  pc.user().key("d");
  pc.user().key("f");
  EXPECT_EQ(g_prepared, (std::vector<std::pair<HMENU, int>>{{g_menu, 0}, {more, 1}, {deeper, 0}}));
  EXPECT_EQ(g.events, (std::vector<std::string>{"returned 1", "WM_COMMAND 14"}));
  // Puts the global back to "grey nothing" for any later user of PreparingOwnerProc.
  g_greyOnOpen = -1;
}

namespace {

// The members start with values other than the expected ones, for example an enabled owner where a
// disabled one is expected, so a round that never ran cannot pass for a good one.
struct QuitSeen {
  INT_PTR dialogResult = 0;
  int boxResult = 0;
  BOOL ownerEnabled = TRUE;
  BOOL quitStayed = FALSE;
  WPARAM quitCode = 0;
};

}  // namespace

// WM_QUIT in the modal loops as Wine shows it in Windows 98 mode (see RunModalLoop).
TEST_F(User, AQuitEndsADialogAndABoxWithOkAndStaysButAMenuEatsIt) {
  Desktop pc;
  AddMachineryTemplates(pc);
  QuitSeen dialog, box;
  pc.startProbe([&] {
    for (QuitSeen* seen : {&dialog, &box}) {
      HWND owner = MakeOwner();
      // Posted before the modal call, so the loop meets the quit straight away and the call
      // returns without any step by the user. Both rounds are over when startProbe returns.
      PostQuitMessage(3);
      if (seen == &dialog) {
        seen->dialogResult = DialogBoxParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), owner,
                                             NestedProc, 0);
      } else {
        seen->boxResult = MessageBoxA(owner, "Sure?", "Confirm", MB_YESNO);
      }
      seen->ownerEnabled = IsWindowEnabled(owner);
      MSG message;
      // PM_REMOVE takes the quit out of the queue again, so the second round sees the one it posts
      // itself and not the first round's.
      seen->quitStayed = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message == WM_QUIT;
      seen->quitCode = message.wParam;
    }
    return 0;
  });
  EXPECT_EQ(dialog.dialogResult, IDOK);
  EXPECT_FALSE(dialog.ownerEnabled);  // the quit leaves the owner disabled
  EXPECT_TRUE(dialog.quitStayed);
  EXPECT_EQ(dialog.quitCode, 3u);
  EXPECT_EQ(box.boxResult, IDOK);  // even for Yes/No
  EXPECT_FALSE(box.ownerEnabled);
  EXPECT_TRUE(box.quitStayed);

  pc.dialogs().addProbeMenu(PopupMenu, templates::Menu({{"&One", 11, 0, {}}}));
  // Starts as TRUE so that the FALSE expected at the end must come from the PeekMessageA after the
  // menu.
  BOOL quitAfterMenu = TRUE;
  bool menuReturned = false;
  pc.startProbe([&] {
    HWND owner = MakeOwner();
    HMENU menu = GetSubMenu(LoadMenuA(Module(), MAKEINTRESOURCEA(PopupMenu)), 0);
    PostQuitMessage(4);
    TrackPopupMenuEx(menu, 0, 0, 0, owner, nullptr);
    menuReturned = true;
    MSG message;
    // The filter lets through nothing but WM_QUIT, so FALSE means that the quit posted before the
    // menu is gone and not that some other message was found.
    quitAfterMenu = PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return 0;
  });
  EXPECT_FALSE(menuReturned);  // the menu stays open
  ASSERT_TRUE(pc.openMenu());
  // Closing the menu lets the probe's body go on: menuReturned is set, and the search for the quit
  // runs before the checks below.
  pc.user().dismissMenu();
  EXPECT_TRUE(menuReturned);
  EXPECT_FALSE(quitAfterMenu);
}

TEST_F(User, FaultsOnDemandAndTheLastError) {
  Desktop pc;
  AddMachineryTemplates(pc);
  // Call 1 succeeds, call 2 fails with the given error, and call 3 succeeds again because times(1)
  // has been used up. The fault must be set before the probe starts making its calls.
  pc.faults().fail("SetTimer").fromCall(2).times(1).withError(ERROR_NOT_ENOUGH_MEMORY);
  std::vector<UINT_PTR> timers;
  DWORD timerError = 0, hotkeyError = 0, itemError = 0, templateError = 0;
  INT_PTR missingTemplate = 0;
  // The combination is taken before the probe runs, so its own RegisterHotKey must fail for
  // Ctrl+Z.
  pc.holdHotkey(MOD_CONTROL, 'Z');
  pc.startProbe([&] {
    for (int i = 0; i < 3; ++i) {
      timers.push_back(SetTimer(nullptr, 0, 100, nullptr));
      // The last error is read directly after the failed call, before another call can overwrite
      // it; the lines below follow the same rule.
      if (timers.back() == 0) timerError = GetLastError();
    }
    HWND owner = MakeOwner();
    if (!RegisterHotKey(owner, 1, MOD_CONTROL, 'Z')) hotkeyError = GetLastError();
    if (GetDlgItem(owner, 99) == nullptr) itemError = GetLastError();
    // No template has the number 4242. A template that cannot be found or used gives -1, whereas
    // an owner that does not exist gives 0, as BadHandlesAndSmallBuffersFailWithTheirErrors
    // checks.
    missingTemplate = DialogBoxParamA(Module(), MAKEINTRESOURCEA(4242), owner, NestedProc, 0);
    templateError = GetLastError();
    return 0;
  });
  ASSERT_EQ(timers.size(), 3u);
  EXPECT_NE(timers[0], 0u);
  EXPECT_EQ(timers[1], 0u);  // the second call, once
  EXPECT_NE(timers[2], 0u);
  EXPECT_EQ(timerError, DWORD{ERROR_NOT_ENOUGH_MEMORY});
  EXPECT_EQ(hotkeyError, DWORD{ERROR_HOTKEY_ALREADY_REGISTERED});
  EXPECT_EQ(itemError, DWORD{ERROR_CONTROL_ID_NOT_FOUND});
  EXPECT_EQ(missingTemplate, -1);
  EXPECT_EQ(templateError, DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});

  // A malformed template: no dialog, -1, nothing crashes.
  pc.dialogs().addProbeTemplate(MainTemplate, {0x01, 0x02, 0x03});
  INT_PTR malformed = 0;
  pc.startProbe([&] {
    // MainTemplate now stands for the three bytes just registered, too few even for the fixed
    // header of a dialog template. MainProc is therefore never called.
    malformed = DialogBoxParamA(Module(), MAKEINTRESOURCEA(MainTemplate), nullptr, MainProc, 0);
    return 0;
  });
  EXPECT_EQ(malformed, -1);
}

TEST_F(User, ClassAttributesBelongToTheProcess) {
  Desktop pc;
  HWND first = nullptr, second = nullptr, third = nullptr;
  DWORD arrow = 0, hand = 0, seenBySibling = 0;
  pc.startProbe([&] {
    first = CreateWindowExA(0, "Static", "a", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Module(), nullptr);
    second = CreateWindowExA(0, "Static", "b", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Module(), nullptr);
    arrow = GetClassLongA(first, GCL_HCURSOR);
    // hand holds the IDC_WAIT cursor's handle. The cast goes through uintptr_t because the class
    // functions take and return the cursor as a 32-bit number.
    hand = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(LoadCursorA(nullptr, IDC_WAIT)));
    // The cursor belongs to the class, not to the window: setting it through first changes it for
    // second too, which the next line reads back.
    SetClassLongA(first, GCL_HCURSOR, static_cast<LONG>(hand));
    seenBySibling = GetClassLongA(second, GCL_HCURSOR);
    return RunLoop();
  });
  // A second probe is a second process. Both stay in RunLoop so that their windows still exist
  // when the test looks at them.
  pc.startProbe([&] {
    third = CreateWindowExA(0, "Static", "c", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Module(), nullptr);
    return RunLoop();
  });
  EXPECT_EQ(seenBySibling, hand);
  EXPECT_EQ(pc.window(second)->classCursorName, "IDC_WAIT");
  EXPECT_EQ(pc.window(third)->classCursorName, "IDC_ARROW");  // another process: its own class
  EXPECT_NE(arrow, hand);
}

TEST_F(User, StepsThatCannotBeDoneFailWithTheScreen) {
  Desktop pc;
  AddMachineryTemplates(pc);
  // The steps run one after another although each fails, so the list has one failure per step in
  // the order of the calls.
  auto nothingOpen = FailuresOf([&] {
    pc.user().answer(IDOK);
    pc.user().pick("One");
    pc.user().type("x");
  });
  ASSERT_EQ(nothingOpen.size(), 3u);
  EXPECT_NE(nothingOpen[0].find("no box is open"), std::string::npos);
  EXPECT_NE(nothingOpen[1].find("no menu is open"), std::string::npos);
  pc.startProbe([&] {
    return static_cast<int>(DialogBoxParamA(Module(), MAKEINTRESOURCEA(MainTemplate), nullptr,
                                            MainProc, 0));
  });
  auto missing = FailuresOf([&] { pc.user().press("Apply"); });
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find("has no control \"Apply\""), std::string::npos);
  // Besides the reason, the text shows the screen: the open dialog with its class #32770, the
  // class name of dialogs, and its controls. Button 1 in the next check is IDOK.
  EXPECT_NE(missing[0].find("\"Main\" (#32770) [foreground]"), std::string::npos) << missing[0];
  EXPECT_NE(missing[0].find("Button 1 \"OK\" [default]"), std::string::npos);
  // Three steps with nothing open and the one press of "Apply" make 4.
  EXPECT_EQ(pc.failures(), 4);
}

namespace {

// A tray program in small: the icon's press opens the menu (with Shift held, the short one).
LRESULT CALLBACK TrayOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TrayMessage) {
    g.trayNotifications.push_back(lParam);
    // A press of either button opens the menu. A release is recorded and nothing more, so the
    // release that follows the opening press cannot open a second menu from inside the first one's
    // loop.
    if (lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN) {
      // GetAsyncKeyState sets the top bit of its 16-bit result while the key is down, which makes
      // the value negative.
      g.events.push_back(GetAsyncKeyState(VK_SHIFT) < 0 ? "shift" : "plain");
      SetForegroundWindow(window);
      POINT at{};
      GetCursorPos(&at);
      g.events.push_back("at " + std::to_string(at.x) + "," + std::to_string(at.y));
      // Does not return until the menu closes, and messages for this window are dispatched to this
      // same procedure meanwhile. The release therefore enters g.trayNotifications before "closed"
      // enters g.events.
      TrackPopupMenuEx(g_menu, 0, at.x, at.y, window, nullptr);
      g.events.push_back("closed");
      PostMessageA(window, WM_NULL, 0, 0);
    }
    return 0;
  }
  if (message == WM_COMMAND) g.events.push_back("WM_COMMAND " + std::to_string(LOWORD(wParam)));
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(User, ATrayPressOpensAMenuThatItsReleaseLeavesOpenAndTheNextPressCloses) {
  Desktop pc;
  pc.dialogs().addProbeMenu(PopupMenu, templates::Menu({{"Re&boot", 20, 0, {}}}));
  auto probe = pc.startProbe([&] {
    g_menu = GetSubMenu(LoadMenuA(Module(), MAKEINTRESOURCEA(PopupMenu)), 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = TrayOwnerProc;
    wc.lpszClassName = "TrayOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "TrayOwner", "", 0, 0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
    NOTIFYICONDATAA icon{};
    icon.cbSize = 88;
    icon.hWnd = owner;
    icon.uFlags = NIF_MESSAGE;
    icon.uCallbackMessage = TrayMessage;
    Shell_NotifyIconA(NIM_ADD, &icon);
    return RunLoop();
  });
  // Shift must be down before the click, as the procedure asks for it when it handles the press.
  // It is let go before the right click, which is then recorded as "plain".
  pc.user().holdShift(true);
  pc.tray().click(probe);
  pc.user().holdShift(false);
  ASSERT_TRUE(pc.openMenu());  // the release went to the program's handler inside the menu loop
  EXPECT_EQ(g.trayNotifications, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  pc.tray().rightClick(probe);  // its press closes the first menu and opens the next
  ASSERT_TRUE(pc.openMenu());
  pc.user().pick("Re&boot");
  EXPECT_FALSE(pc.openMenu());
  // The first "closed" stands before "plain": the right press ends the first TrackPopupMenuEx, and
  // its notification opens the second menu after that. The command comes last because it is posted
  // and waits for the procedure to return.
  EXPECT_EQ(g.events, (std::vector<std::string>{"shift", "at 620,468", "closed", "plain",
                                                "at 620,468", "closed", "WM_COMMAND 20"}));
}

// Calls on windows, menus and controls that do not exist, and small buffers, fail as on Windows.
TEST_F(User, BadHandlesAndSmallBuffersFailWithTheirErrors) {
  Desktop pc;
  AddMachineryTemplates(pc);
  // Made-up values that no call in this test has returned, used where a window or a menu is
  // expected.
  HWND gone = reinterpret_cast<HWND>(0x1234);
  HMENU noMenu = reinterpret_cast<HMENU>(0x5678);
  struct Outcome {
    const char* call;
    long long result;
    DWORD error;
  };
  std::vector<Outcome> outcomes;
  char text[4];
  std::memset(text, '#', sizeof text);
  UINT cut = 0;
  pc.startProbe([&] {
    // The call is evaluated as the argument, so GetLastError here still reads the error it left.
    // Setting the error to 0 afterwards matters for calls that fail without setting one, such as
    // CheckMenuItem: they would otherwise seem to have the previous call's error.
    auto note = [&](const char* call, long long result) {
      outcomes.push_back(Outcome{call, result, GetLastError()});
      SetLastError(0);
    };
    note("DestroyWindow", DestroyWindow(gone));
    note("EnableWindow", EnableWindow(gone, TRUE));
    note("SetWindowTextA", SetWindowTextA(gone, "x"));
    note("GetDlgItem", reinterpret_cast<long long>(GetDlgItem(gone, 1)));
    note("SetDlgItemTextA", SetDlgItemTextA(gone, 1, "x"));
    note("IsDlgButtonChecked", IsDlgButtonChecked(gone, 1));
    note("EndDialog", EndDialog(gone, 1));
    // The failure value is an unsigned 0xFFFFFFFF. Without the cast to LONG it would widen to
    // 4294967295 instead of the -1 in the table; GetMenuState needs the same.
    note("CheckMenuItem", static_cast<LONG>(CheckMenuItem(noMenu, 1, MF_CHECKED)));
    note("EnableMenuItem", EnableMenuItem(noMenu, 1, MF_GRAYED));
    note("GetMenuState", static_cast<LONG>(GetMenuState(noMenu, 1, MF_BYCOMMAND)));
    note("TrackPopupMenuEx", TrackPopupMenuEx(noMenu, 0, 0, 0, nullptr, nullptr));
    TPMPARAMS wrongSize{};
    // TPMPARAMS is a 4-byte size and a RECT of 16 bytes, 20 in all, so 24 is wrong. The menu and
    // the window in the call are valid, which leaves the record as the cause of the failure.
    wrongSize.cbSize = 24;
    note("TrackPopupMenuEx with a wrong record size",
         TrackPopupMenuEx(CreatePopupMenu(), 0, 0, 0, GetDesktopWindow(), &wrongSize));
    // The template exists, so the failure can only be about the owner.
    note("DialogBoxParamA", DialogBoxParamA(Module(), MAKEINTRESOURCEA(MainTemplate), gone, MainProc, 0));
    HWND label = CreateWindowExA(0, "Static", "a long text", WS_POPUP, 0, 0, 9, 9, nullptr, nullptr,
                                 Module(), nullptr);
    // A buffer of 4 takes 3 characters and the NUL: "a long text" becomes "a l". The buffer was
    // filled with '#' beforehand, so a missing NUL would show in the comparison.
    cut = static_cast<UINT>(GetWindowTextA(label, text, sizeof text));
    return 0;
  });
  const Outcome expected[] = {
      {"DestroyWindow", FALSE, ERROR_INVALID_WINDOW_HANDLE},
      {"EnableWindow", FALSE, ERROR_INVALID_WINDOW_HANDLE},
      {"SetWindowTextA", FALSE, ERROR_INVALID_WINDOW_HANDLE},
      {"GetDlgItem", 0, ERROR_INVALID_WINDOW_HANDLE},
      {"SetDlgItemTextA", FALSE, ERROR_INVALID_WINDOW_HANDLE},
      {"IsDlgButtonChecked", 0, ERROR_INVALID_WINDOW_HANDLE},
      {"EndDialog", FALSE, ERROR_INVALID_WINDOW_HANDLE},
      {"CheckMenuItem", -1, 0},
      {"EnableMenuItem", -1, 0},
      {"GetMenuState", -1, 0},
      {"TrackPopupMenuEx", FALSE, ERROR_INVALID_MENU_HANDLE},
      {"TrackPopupMenuEx with a wrong record size", FALSE, ERROR_INVALID_PARAMETER},
      {"DialogBoxParamA", 0, ERROR_INVALID_WINDOW_HANDLE},  // an owner that does not exist
  };
  // The sizes must agree before the loop, which indexes both lists with the same i. New calls to
  // note need a row at the same place in expected.
  ASSERT_EQ(outcomes.size(), std::size(expected));
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i].result, expected[i].result) << expected[i].call;
    EXPECT_EQ(outcomes[i].error, expected[i].error) << expected[i].call;
  }
  EXPECT_EQ(cut, 3u);
  EXPECT_STREQ(text, "a l");
  EXPECT_TRUE(pc.dialogs().open().empty());
}

namespace {

// WM_INITDIALOG puts the focus on the second edit itself and answers with its parameter.
INT_PTR CALLBACK FocusingProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For WM_INITDIALOG, lParam is the last argument of DialogBoxParamA, so one procedure serves
    // both the TRUE and the FALSE case.
    SetFocus(GetDlgItem(dialog, 402));
    return lParam;
  }
  return 0;
}

}  // namespace

// The first focus of a dialog: TRUE from WM_INITDIALOG puts it on the first tab stop, whatever
// the procedure did; FALSE leaves the procedure's choice, and with no choice made the first tab
// stop gets it when the dialog shows (as Wine does in Windows 98 mode).
TEST_F(User, TheFirstFocusOfADialog) {
  const struct {
    LPARAM answer;
    DLGPROC proc;
    int focused;
  } cases[] = {{TRUE, FocusingProc, 401}, {FALSE, FocusingProc, 402}, {FALSE, NestedProc, 401}};
  for (const auto& c : cases) {
    // A new Desktop for each case: the dialog of the case before is still open when its round
    // ends, and it must not be found or take the typing here.
    Desktop pc;
    pc.dialogs().addProbeTemplate(
        ControlsTemplate,
        templates::Dialog("Focus", DS_MODALFRAME,
                          {Item{templates::Static, -1, "Name:", 0},
                           Item{templates::Edit, 401, "abc", WS_TABSTOP},
                           Item{templates::Edit, 402, "", WS_TABSTOP},
                           Item{templates::Button, IDCANCEL, "Cancel", WS_TABSTOP}}));
    DLGPROC proc = c.proc;
    LPARAM answer = c.answer;
    pc.startProbe([=] {
      return static_cast<int>(
          DialogBoxParamA(Module(), MAKEINTRESOURCEA(ControlsTemplate), nullptr, proc, answer));
    });
    HWND dialog = pc.dialogs().find("Focus");
    ASSERT_NE(dialog, nullptr);
    for (int id : {401, 402}) {
      EXPECT_EQ(pc.dialogs().control(dialog, id)->focused, id == c.focused)
          << "answer " << c.answer << ", control " << id;
    }
    // Replacing the text can be seen in 401 alone, which starts with "abc". 402 starts empty, so
    // typing there would look the same with or without a selection.
    if (c.focused == 401) {
      pc.user().type("x");  // the dialog manager selected the whole text: typing replaces it
      EXPECT_EQ(pc.dialogs().text(dialog, 401), "x");
    }
  }
}

namespace {

std::vector<std::string> g_focusEvents;

LRESULT CALLBACK FocusRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // GetDlgCtrlID names the window in the record: the child windows have the ids 7 and 8, and the
  // top-level window appears as 0.
  if (message == WM_SETFOCUS) g_focusEvents.push_back("set " + std::to_string(GetDlgCtrlID(window)));
  if (message == WM_KILLFOCUS) g_focusEvents.push_back("kill " + std::to_string(GetDlgCtrlID(window)));
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Parent, owner, control id, visibility through the parent, enabled state, focus and its
// messages, the active and foreground window, z-order, and focus refused across processes.
TEST_F(User, TheWindowModel) {
  Desktop pc;
  g_focusEvents.clear();
  HWND top = nullptr, owned = nullptr, first = nullptr, second = nullptr;
  struct {
    HWND parentOfChild, ownerOfOwned, parentOfOwned;
    int id;
    BOOL childVisibleWhileTopHidden, childVisibleAfterShow, wasDisabled, wasDisabledAgain;
    HWND previousFocus, activeAfterShow;
  } seen{};
  auto probe = pc.startProbe([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FocusRecorder;
    wc.lpszClassName = "Focusing";
    RegisterClassA(&wc);
    top = CreateWindowExA(0, "Focusing", "top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, Module(), nullptr);
    // For a WS_CHILD window the menu argument is the control id and not a menu, hence the cast of
    // a small number.
    first = CreateWindowExA(0, "Focusing", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                            reinterpret_cast<HMENU>(7), Module(), nullptr);
    second = CreateWindowExA(0, "Focusing", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                             reinterpret_cast<HMENU>(8), Module(), nullptr);
    // The owner passed is the child first, but a child cannot own a window, so the system takes
    // the top-level window above it.
    owned = CreateWindowExA(0, "Focusing", "owned", WS_POPUP, 0, 0, 50, 50, first, nullptr, Module(), nullptr);
    seen.parentOfChild = GetParent(first);
    seen.ownerOfOwned = GetWindow(owned, GW_OWNER);  // the owner is the top-level window
    seen.parentOfOwned = GetParent(owned);
    seen.id = GetDlgCtrlID(second);
    // The child has WS_VISIBLE, yet IsWindowVisible also asks its parents; the answer changes with
    // ShowWindow on top and without touching the child.
    seen.childVisibleWhileTopHidden = IsWindowVisible(first);
    ShowWindow(top, SW_SHOW);
    seen.activeAfterShow = GetActiveWindow();
    seen.childVisibleAfterShow = IsWindowVisible(first);
    SetFocus(first);
    seen.previousFocus = SetFocus(second);
    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded: FALSE the first time, TRUE the second.
    seen.wasDisabled = EnableWindow(first, FALSE);
    seen.wasDisabledAgain = EnableWindow(first, FALSE);
    return RunLoop();
  });
  EXPECT_EQ(seen.parentOfChild, top);
  EXPECT_EQ(seen.ownerOfOwned, top);
  EXPECT_EQ(seen.parentOfOwned, top);  // GetParent gives a top-level window's owner
  EXPECT_EQ(seen.id, 8);
  EXPECT_FALSE(seen.childVisibleWhileTopHidden);
  EXPECT_TRUE(seen.childVisibleAfterShow);
  EXPECT_EQ(seen.activeAfterShow, top);
  EXPECT_EQ(pc.foreground(), top);
  EXPECT_EQ(seen.previousFocus, first);
  EXPECT_FALSE(seen.wasDisabled);
  EXPECT_TRUE(seen.wasDisabledAgain);
  // Showing top activates it and gives it the focus (set 0). SetFocus(first) then adds kill 0 and
  // set 7, and SetFocus(second) adds kill 7 and set 8. Disabling first adds nothing, as it no
  // longer has the focus.
  EXPECT_EQ(g_focusEvents, (std::vector<std::string>{"set 0", "kill 0", "set 7", "kill 7", "set 8"}));
  EXPECT_EQ(pc.window(owned)->owner, top);

  // Another program cannot take the focus of this one's window; its new window comes to the front.
  HWND taken = reinterpret_cast<HWND>(1), front = nullptr;
  pc.startProbe([&] {
    // second belongs to the first probe's process, so SetFocus is refused and gives null. taken
    // starts as a non-null value, which shows that the call did run.
    taken = SetFocus(second);
    front = CreateWindowExA(0, "Static", "other", WS_POPUP | WS_VISIBLE, 0, 0, 9, 9, nullptr,
                            nullptr, Module(), nullptr);
    return RunLoop();
  });
  EXPECT_EQ(taken, nullptr);
  EXPECT_EQ(pc.foreground(), front);
  // Destroying the top window takes its children and the windows it owns with it.
  pc.post(top, WM_CLOSE);
  // FocusRecorder leaves WM_CLOSE to DefWindowProcA, which destroys the window.
  EXPECT_FALSE(pc.window(top));
  EXPECT_FALSE(pc.window(first));
  EXPECT_FALSE(pc.window(owned));
  (void)probe;
}

TEST_F(User, ClicksThroughGroupBoxesAndBmClickAreClicks) {
  Desktop pc;
  pc.dialogs().addProbeTemplate(
      ControlsTemplate,
      templates::Dialog("Controls", 0,
                        {Item{templates::Button, 201, "&Check", BS_AUTOCHECKBOX | WS_TABSTOP},
                         Item{templates::Button, 202, "Frame", BS_GROUPBOX | WS_GROUP},
                         Item{templates::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP}}));
  HWND dialog = nullptr;
  UINT afterClick = 9;
  pc.startProbe([&] {
    dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(ControlsTemplate), nullptr,
                                RecordingProc, 0);
    ShowWindow(dialog, SW_SHOW);
    // BM_CLICK does what a click does: it toggles the check box, notifies the dialog and moves the
    // focus. The notification is in g.commands by now, which is why they are cleared before the
    // user's steps.
    SendDlgItemMessageA(dialog, 201, BM_CLICK, 0, 0);
    afterClick = IsDlgButtonChecked(dialog, 201);
    return RunLoop();
  });
  EXPECT_EQ(afterClick, UINT{BST_CHECKED});
  g.commands.clear();
  pc.user().press("Frame");  // a group box takes no click: the dialog under it gets it
  EXPECT_TRUE(g.commands.empty());
  pc.user().key("space");  // the check box has the focus since its click
  EXPECT_EQ(pc.dialogs().control(dialog, 201)->checked, UINT{BST_UNCHECKED});
  // The single click is the one from the space key; the press on "Frame" has left no trace.
  EXPECT_EQ(ClickedIds(), (std::vector<int>{201}));
}

// A click on a group box or a plain static lands at its centre and goes on to the control that
// lies there beneath it, as their HTTRANSPARENT hit test passes it on; with none there, or only a
// hidden or disabled one, the window under them takes it.
TEST_F(User, AClickOnAGroupBoxReachesTheCheckBoxAtItsCentre) {
  struct Case {
    DWORD checkBoxState;  // WS_VISIBLE, WS_DISABLED, or 0 (hidden)
    int checkBoxX;        // where the check box lies in the frame's 10..210
    UINT checked;         // its state after the click on the frame
  };
  const Case cases[] = {
      {WS_VISIBLE, 90, BST_CHECKED},      // the frame's centre, 110, lies on it
      {WS_VISIBLE, 150, BST_UNCHECKED},   // beside the centre: the dialog takes the click
      {WS_VISIBLE | WS_DISABLED, 90, BST_UNCHECKED},
      {0, 90, BST_UNCHECKED},
  };
  for (const Case& c : cases) {
    Desktop pc;
    AddMachineryTemplates(pc);
    HWND dialog = nullptr;
    pc.startProbe([&] {
      dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), nullptr, RecordingProc, 0);
      CreateWindowExA(0, "Button", "Frame", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 200, 100, dialog,
                      reinterpret_cast<HMENU>(202), Module(), nullptr);
      CreateWindowExA(0, "Button", "Check", WS_CHILD | BS_AUTOCHECKBOX | c.checkBoxState, c.checkBoxX, 50, 40, 20,
                      dialog, reinterpret_cast<HMENU>(201), Module(), nullptr);
      ShowWindow(dialog, SW_SHOW);
      return RunLoop();
    });
    pc.user().click(dialog, 202);
    EXPECT_EQ(pc.dialogs().control(dialog, 201)->checked, c.checked) << "check box at " << c.checkBoxX
                                                                        << ", state " << c.checkBoxState;
  }
}

TEST_F(User, ADoubleClickOnTheTrayAndAHotkeyReachADisabledOwner) {
  Desktop pc;
  AddMachineryTemplates(pc);
  HWND owner = nullptr;
  // Static so that the window procedure below, a lambda without captures, can reach it. It
  // outlives the test, so it is set to 0 separately for a repeated run.
  static int hotkeys;
  hotkeys = 0;
  auto probe = pc.startProbe([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_HOTKEY) ++hotkeys;
      // The rest goes to OwnerProc, which records the tray's notifications for this window too.
      return OwnerProc(w, m, wp, lp);
    };
    wc.lpszClassName = "HotOwner";
    RegisterClassA(&wc);
    owner = CreateWindowExA(0, "HotOwner", "", 0, 0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
    RegisterHotKey(owner, 1, MOD_ALT | MOD_CONTROL, 'Q');
    NOTIFYICONDATAA icon{};
    icon.cbSize = 88;
    icon.hWnd = owner;
    icon.uFlags = NIF_MESSAGE;
    icon.uCallbackMessage = TrayMessage;
    Shell_NotifyIconA(NIM_ADD, &icon);
    // The nested dialog disables the owner and its loop dispatches the owner's messages. The
    // dialog's result is the body's return value and so becomes the probe's exit code, checked at
    // the end.
    return static_cast<int>(
        DialogBoxParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), owner, NestedProc, 0));
  });
  ASSERT_FALSE(pc.window(owner)->enabled);
  pc.tray().doubleClick(probe);
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'Q');
  // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of a second
  // WM_LBUTTONDOWN, and both releases are reported.
  EXPECT_EQ(g.trayNotifications,
            (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  EXPECT_EQ(hotkeys, 1);
  pc.user().press("Cancel");
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(probe.exitCode(), IDCANCEL);
}

TEST_F(User, WideCharactersAreSixteenBitsAndCodePage1252Converts) {
  // The platform's own wchar_t may be wider, while the programs under test count on 16-bit units;
  // the u'' literals below have the same width.
  static_assert(sizeof(WCHAR) == 2);
  Desktop pc;
  WCHAR wide[8];
  // Fills each unit with 0xFFFF, a value the conversion does not write, so the check of wide[4]
  // can show an overrun.
  std::memset(wide, 0xFF, sizeof wide);
  int written = 0, needed = 0, tooSmall = 9;
  DWORD error = 0;
  pc.startProbe([&] {
    const char text[] = {'A', static_cast<char>(0x80), static_cast<char>(0xC4), '\0'};  // A, euro, A umlaut
    // A length of -1 means up to and including the NUL, so three characters count as 4. With a
    // size of 0 the call writes nothing and returns the size needed.
    needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    written = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 8);
    WCHAR small[2];
    // Two units cannot hold the four needed: the call returns 0 and sets the error instead of
    // reporting a partial count.
    tooSmall = MultiByteToWideChar(CP_ACP, 0, text, -1, small, 2);
    error = GetLastError();
    return 0;
  });
  EXPECT_EQ(needed, 4);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(wide[0], u'A');
  EXPECT_EQ(wide[1], u'\u20AC');
  EXPECT_EQ(wide[2], u'\u00C4');
  EXPECT_EQ(wide[3], u'\0');
  EXPECT_EQ(wide[4], 0xFFFF);  // nothing written past the count
  EXPECT_EQ(tooSmall, 0);
  EXPECT_EQ(error, DWORD{ERROR_INSUFFICIENT_BUFFER});
}

// Mnemonics: Alt+letter acts on the control with that "&" letter; where the focused control takes
// no characters (a box's buttons) the letter alone does.
TEST_F(User, MnemonicsPressButtonsTickBoxesAndMoveToTheFieldAfterALabel) {
  Desktop pc;
  pc.dialogs().addProbeTemplate(
      ControlsTemplate,
      templates::Dialog("Keys", DS_MODALFRAME,
                        {Item{templates::Edit, 301, "", WS_TABSTOP},
                         Item{templates::Static, -1, "&Name:", 0},
                         Item{templates::Edit, 302, "", WS_TABSTOP},
                         Item{templates::Button, 201, "&Check", BS_AUTOCHECKBOX | WS_TABSTOP},
                         Item{templates::Button, AskButton, "&Ask", WS_TABSTOP},
                         Item{templates::Button, IDCANCEL, "Cancel", WS_TABSTOP}}));
  INT_PTR result = 0;
  auto probe = pc.startProbe([&] {
    result = DialogBoxParamA(Module(), MAKEINTRESOURCEA(ControlsTemplate), nullptr, MainProc, 0);
    return 0;
  });
  HWND dialog = pc.dialogs().find("Keys");
  ASSERT_NE(dialog, nullptr);
  pc.user().type("a");  // the first edit takes the letter as text
  EXPECT_EQ(pc.dialogs().text(dialog, 301), "a");
  // A label cannot take the focus, so its mnemonic moves on to the next control that can, the edit
  // 302.
  pc.user().key("alt+n");
  EXPECT_TRUE(pc.dialogs().control(dialog, 302)->focused);
  // "Cancel" has no "&" and so no mnemonic, which leaves "&Check" as the one match for C. The
  // mnemonic both ticks the box and moves the focus to it.
  pc.user().key("alt+c");
  EXPECT_EQ(pc.dialogs().control(dialog, 201)->checked, UINT{BST_CHECKED});
  EXPECT_TRUE(pc.dialogs().control(dialog, 201)->focused);
  pc.user().key("alt+a");  // "&Ask" opens a box; its buttons take letters alone
  ASSERT_TRUE(pc.openBox());
  pc.user().key("c");  // no button has C: nothing happens
  ASSERT_TRUE(pc.openBox());
  pc.user().key("escape");  // the box has Cancel
  EXPECT_EQ(g.boxAnswer, IDCANCEL);
  pc.user().key("alt+x");  // no such mnemonic: a beep
  // The last recorded beep is the plain one, type 0.
  EXPECT_EQ(pc.beeps().back(), 0u);
  // With the box gone, Esc goes to the dialog again, and MainProc ends it with IDCANCEL.
  pc.user().key("escape");
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(result, IDCANCEL);

  int answer = 0;
  pc.startProbe([&] {
    answer = MessageBoxA(nullptr, "Sure?", "Confirm", MB_YESNO | MB_ICONQUESTION);
    return 0;
  });
  pc.user().key("escape");  // a Yes/No box ignores Esc
  ASSERT_TRUE(pc.openBox());
  // The focus is on a button, which takes no characters, so the letter alone presses "No" and ends
  // the box that Esc could not.
  pc.user().key("n");
  EXPECT_EQ(answer, IDNO);
}
