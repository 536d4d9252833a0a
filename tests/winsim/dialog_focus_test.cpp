// The dialog manager's focus and default push button as the user meets them: the default look
// follows the focus that Tab, the arrows and WM_NEXTDLGCTL move, and a dialog that was deactivated
// (by a nested dialog or a box) gets back the control that had its focus.
#include <functional>
#include <string>

#include "machine_test.h"
#include "templates.h"

using templates::Item;
using winsim::Desktop;

namespace {

constexpr WORD OuterTemplate = 520, NestedTemplate = 521;
constexpr int EditId = 10, NestedButton = 20, OwnedBoxButton = 21, UnownedBoxButton = 22;
constexpr UINT FocusOn = WM_USER + 1;  // wParam: the control to give the focus by SetFocus alone
constexpr UINT ShowBox = WM_USER + 2;  // wParam: TRUE for a box owned by the dialog, else unowned

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

INT_PTR CALLBACK NestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
  }
  return 0;
}

int LastClicked = 0;  // the button the outer dialog was last told of

// OK and Cancel do nothing, so that Enter on them leaves the dialog open; the other buttons open
// the nested dialog or a box, owned by the dialog or by no window.
INT_PTR CALLBACK OuterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == FocusOn) {
    SetFocus(reinterpret_cast<HWND>(wParam));
    return TRUE;
  }
  if (message == ShowBox) {
    MessageBoxA(wParam ? dialog : nullptr, "Box", "Box", MB_OK);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 0;
  LastClicked = LOWORD(wParam);
  if (LOWORD(wParam) == NestedButton) {
    DialogBoxParamA(Module(), MAKEINTRESOURCEA(NestedTemplate), dialog, NestedProc, 0);
  }
  if (LOWORD(wParam) == OwnedBoxButton) MessageBoxA(dialog, "Owned", "Box", MB_OK);
  if (LOWORD(wParam) == UnownedBoxButton) MessageBoxA(nullptr, "Unowned", "Box", MB_OK);
  return 0;
}

// The outer dialog, in the tab order: an edit, Cancel (a plain push button), OK (the template's
// default push button) and the buttons that open a nested dialog and the boxes.
HWND OpenOuter(Desktop& pc) {
  pc.dialogs().addProbeTemplate(
      OuterTemplate,
      templates::Dialog("Outer", DS_MODALFRAME,
                        {Item{templates::Edit, EditId, "", WS_TABSTOP | WS_BORDER},
                         Item{templates::Button, IDCANCEL, "Cancel", WS_TABSTOP},
                         Item{templates::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
                         Item{templates::Button, NestedButton, "Nested", WS_TABSTOP},
                         Item{templates::Button, OwnedBoxButton, "Owned box", WS_TABSTOP},
                         Item{templates::Button, UnownedBoxButton, "Unowned box", WS_TABSTOP}}));
  pc.dialogs().addProbeTemplate(
      NestedTemplate,
      templates::Dialog("Nested", DS_MODALFRAME,
                        {Item{templates::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
                         Item{templates::Button, IDCANCEL, "Cancel", WS_TABSTOP}}));
  pc.startProbe([] {
    return static_cast<int>(
        DialogBoxParamA(Module(), MAKEINTRESOURCEA(OuterTemplate), nullptr, OuterProc, 0));
  });
  return pc.dialogs().find("Outer");
}

// "focus F default D1,D2 defid N": the control with the focus, the buttons with the default
// style (what the replay's trace shows as [default]) and DM_GETDEFID's id.
std::string Look(Desktop& pc, HWND dialog) {
  std::string focus = "none", defaults;
  for (const winsim::ControlInfo& control : pc.dialogs().controls(dialog)) {
    if (control.focused) focus = std::to_string(control.id);
    if (control.className == "Button" && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      defaults += (defaults.empty() ? "" : ",") + std::to_string(control.id);
    }
  }
  LRESULT defId = pc.send(dialog, DM_GETDEFID);
  return "focus " + focus + " default " + (defaults.empty() ? "none" : defaults) + " defid " +
         std::to_string(HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0);
}

}  // namespace

// Tab and WM_NEXTDLGCTL onto a push button give it the default look while it has the focus, and
// onto a control that is not one give the look back to OK; SetFocus alone moves no look. The
// dialog's default button stays OK throughout (as Wine shows it, dialog-focus-probe.sh).
TEST(DialogFocus, TheDefaultLookFollowsTheFocusThatTheDialogsNavigationMoves) {
  Desktop pc;
  HWND dialog = OpenOuter(pc);
  ASSERT_NE(dialog, nullptr);
  HWND cancel = pc.dialogs().control(dialog, IDCANCEL)->handle;
  HWND edit = pc.dialogs().control(dialog, EditId)->handle;
  const struct {
    const char* step;
    std::function<void()> act;
    const char* look;
  } steps[] = {
      {"at the start", [] {}, "focus 10 default 1 defid 1"},
      {"Tab from the edit onto Cancel", [&] { pc.user().key("tab"); }, "focus 2 default 2 defid 1"},
      {"Tab onto OK", [&] { pc.user().key("tab"); }, "focus 1 default 1 defid 1"},
      {"Tab onto Nested", [&] { pc.user().key("tab"); }, "focus 20 default 20 defid 1"},
      {"Shift+Tab back onto OK", [&] { pc.user().key("shift+tab"); }, "focus 1 default 1 defid 1"},
      {"Down onto Nested", [&] { pc.user().key("down"); }, "focus 20 default 20 defid 1"},
      {"WM_NEXTDLGCTL onto the edit",
       [&] { pc.send(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE); },
       "focus 10 default 1 defid 1"},
      {"WM_NEXTDLGCTL onto Cancel",
       [&] { pc.send(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(cancel), TRUE); },
       "focus 2 default 2 defid 1"},
      {"WM_NEXTDLGCTL to the previous tab stop", [&] { pc.send(dialog, WM_NEXTDLGCTL, 1, 0); },
       "focus 10 default 1 defid 1"},
      {"SetFocus onto Cancel",
       [&] { pc.send(dialog, FocusOn, reinterpret_cast<WPARAM>(cancel)); },
       "focus 2 default 1 defid 1"},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(Look(pc, dialog), step.look) << step.step;
  }
}

// A dialog deactivated by a nested dialog or a box gets back the control that its click focused
// (the click itself moved no default look), once the nested dialog or the box is closed.
TEST(DialogFocus, AReactivatedDialogGetsBackTheControlThatHadTheFocus) {
  const struct {
    int button;
    const char* closes;
  } cases[] = {{NestedButton, "Nested"}, {OwnedBoxButton, "Box"}, {UnownedBoxButton, "Box"}};
  for (const auto& c : cases) {
    Desktop pc;
    HWND dialog = OpenOuter(pc);
    ASSERT_NE(dialog, nullptr);
    pc.user().click(dialog, c.button);
    HWND upper = pc.foreground();
    ASSERT_NE(upper, dialog) << c.button;
    ASSERT_EQ(pc.window(upper)->title, c.closes) << c.button;
    pc.user().key("enter");
    EXPECT_EQ(pc.foreground(), dialog) << c.button;
    EXPECT_EQ(Look(pc, dialog), "focus " + std::to_string(c.button) + " default 1 defid 1")
        << c.button;
  }
}

// A box that comes up while the edit has the focus gives the edit its focus back when it is
// answered, with the caret where it was (as Wine's edit keeps it, dialog-focus-probe.sh): what
// is typed next goes in at the caret and replaces nothing.
TEST(DialogFocus, AnEditGetsTheFocusBackAfterABoxWithItsCaretWhereItWas) {
  for (bool owned : {true, false}) {
    Desktop pc;
    HWND dialog = OpenOuter(pc);
    ASSERT_NE(dialog, nullptr);
    HWND edit = pc.dialogs().control(dialog, EditId)->handle;
    pc.user().fill(dialog, EditId, "123");
    pc.user().key("home");
    pc.user().key("right");
    pc.post(dialog, ShowBox, owned);
    pc.settle();
    ASSERT_NE(pc.foreground(), dialog) << owned;
    pc.user().key("enter");
    EXPECT_EQ(pc.foreground(), dialog) << owned;
    DWORD start = 0, end = 0;
    pc.send(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u) << owned;
    EXPECT_EQ(end, 1u) << owned;
    pc.user().type("x");
    EXPECT_EQ(pc.dialogs().control(dialog, EditId)->text, "1x23") << owned;
  }
}

// Enter presses the push button with the focus only while it has the default look (the dialog's
// navigation gave it the focus); one that SetFocus or a click focused leaves Enter to the
// dialog's default button, as Wine's dialog manager does (the sample input 09e6fc77…: Enter on
// the Browse button that the file dialog gave the focus back pressed OK).
TEST(DialogFocus, EnterPressesTheFocusedButtonOnlyWhileItHasTheDefaultLook) {
  const struct {
    const char* how;
    bool byTab;
    int pressed;
  } cases[] = {{"Tab onto Cancel", true, IDCANCEL}, {"SetFocus onto Cancel", false, IDOK}};
  for (const auto& c : cases) {
    Desktop pc;
    HWND dialog = OpenOuter(pc);
    ASSERT_NE(dialog, nullptr);
    HWND cancel = pc.dialogs().control(dialog, IDCANCEL)->handle;
    if (c.byTab) {
      pc.user().key("tab");
    } else {
      pc.send(dialog, FocusOn, reinterpret_cast<WPARAM>(cancel));
    }
    ASSERT_TRUE(pc.dialogs().control(dialog, IDCANCEL)->focused) << c.how;
    LastClicked = 0;
    pc.user().key("enter");
    EXPECT_EQ(LastClicked, c.pressed) << c.how;
  }
}
