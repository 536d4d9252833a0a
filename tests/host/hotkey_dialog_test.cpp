// The Set Hotkey dialog as the user drives it from the tray menu, and the hotkey it leaves behind.
#include "haltix_test.h"
#include "resource.h"
#include "winsim/machine.h"

using namespace haltix_test;
using winsim::Desktop;
using std::chrono::seconds;

namespace {

constexpr UINT CtrlAlt = MOD_ALT | MOD_CONTROL;

// Right-click on the icon, "Use &Hotkey..." from "&Options": the dialog that opens.
HWND OpenHotkeyDialog(Desktop& pc, const winsim::App& app) {
  pc.tray().rightClick(app);
  pc.user().pick("Use &Hotkey...");
  return pc.dialogs().find("Set Hotkey");
}

// Types `text` over what the letter field holds; an empty text leaves it empty.
void FillLetter(Desktop& pc, HWND dialog, const std::string& text) {
  pc.user().fill(dialog, IDC_HOTKEY_LETTER, text);
  if (text.empty()) pc.user().key("delete");
}

// The letters registered as Ctrl+Alt hotkeys of the program's window, in order.
std::string HotkeyLetters(const Desktop& pc) {
  std::string letters;
  for (const auto& hotkey : pc.hotkeys()) {
    EXPECT_EQ(hotkey.id, 4097);
    EXPECT_EQ(hotkey.modifiers, CtrlAlt);
    letters += static_cast<char>(hotkey.key);
  }
  return letters;
}

}  // namespace

TEST(HotkeyDialog, OpensWithTheBoxAndTheLetterAsTheSettingsHaveThem) {
  const struct {
    const char* line;
    UINT checked;
    const char* letter;
  } cases[] = {
      {"", BST_UNCHECKED, "X"},
      {"/h:q", BST_CHECKED, "Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Desktop pc;
    auto app = pc.start(c.line);
    HWND dialog = OpenHotkeyDialog(pc, app);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pc.window(dialog)->owner, app.windows()[0]);  // modal to the hidden main window
    EXPECT_FALSE(pc.window(app.windows()[0])->enabled);
    EXPECT_EQ(pc.dialogs().control(dialog, IDC_HOTKEY_USE)->checked, c.checked);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_HOTKEY_LETTER), c.letter);
    EXPECT_EQ(pc.dialogs().control(dialog, IDC_HOTKEY_LETTER)->enabled, c.checked == BST_CHECKED);
    pc.user().press("Cancel");
    EXPECT_TRUE(pc.dialogs().open().empty());
    EXPECT_TRUE(pc.window(app.windows()[0])->enabled);
  }
}

TEST(HotkeyDialog, ALowerCaseLetterIsShownAndRegisteredInUpperCase) {
  Desktop pc;
  auto app = pc.start("/x:s");
  HWND dialog = OpenHotkeyDialog(pc, app);
  pc.user().press("Use Hotkey (A-Z):");
  EXPECT_TRUE(pc.dialogs().control(dialog, IDC_HOTKEY_LETTER)->enabled);
  FillLetter(pc, dialog, "q");
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_HOTKEY_LETTER), "Q");
  EXPECT_TRUE(pc.hotkeys().empty());  // nothing registered before OK
  pc.user().press("OK");
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_EQ(HotkeyLetters(pc), "Q");
  EXPECT_EQ(pc.hotkeys()[0].owner, app.windows()[0]);
  pc.user().pressHotkey(CtrlAlt, 'Q');
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
}

TEST(HotkeyDialog, ANoLetterIsRefusedByOkCancelAndEnterAndTheDialogStays) {
  const struct {
    const char* typed;
    const char* shown;  // the field forces upper case
  } fields[] = {
      {"", ""},
      {"5", "5"},
      {" ", " "},
      {"\xE9", "\xC9"},  // an accented letter of the code page is none of A to Z
  };
  const char* actions[] = {"OK", "Cancel", "enter"};
  for (const auto& [field, shown] : fields) {
    for (const char* action : actions) {
      SCOPED_TRACE(std::string("'") + field + "' then " + action);
      Desktop pc;
      auto app = pc.start("/h /x:s");
      HWND dialog = OpenHotkeyDialog(pc, app);
      FillLetter(pc, dialog, field);
      if (std::string(action) == "enter") {
        pc.user().key("enter");
      } else {
        pc.user().press(action);
      }
      ASSERT_TRUE(pc.openBox());
      EXPECT_EQ(pc.openBox()->text, "Please enter a letter (A-Z)");
      EXPECT_EQ(pc.openBox()->caption, std::nullopt);
      EXPECT_EQ(pc.openBox()->style, ErrorStyle);
      EXPECT_EQ(pc.beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
      pc.user().answer(IDOK);
      EXPECT_EQ(pc.dialogs().find("Set Hotkey"), dialog);
      EXPECT_EQ(pc.dialogs().text(dialog, IDC_HOTKEY_LETTER), shown);  // as typed
      EXPECT_EQ(HotkeyLetters(pc), "X");
      FillLetter(pc, dialog, "k");
      pc.user().press("OK");
      EXPECT_TRUE(pc.dialogs().open().empty());
      EXPECT_EQ(HotkeyLetters(pc), "K");
      EXPECT_EQ(pc.boxes().size(), 1u);
    }
  }
}

TEST(HotkeyDialog, TheBoxClearedThenOkReleasesTheHotkeyAtOnce) {
  Desktop pc;
  auto app = pc.start("/h:k /x:s");
  HWND dialog = OpenHotkeyDialog(pc, app);
  pc.user().press("Use Hotkey (A-Z):");
  EXPECT_EQ(pc.dialogs().control(dialog, IDC_HOTKEY_USE)->checked, UINT{BST_UNCHECKED});
  EXPECT_FALSE(pc.dialogs().control(dialog, IDC_HOTKEY_LETTER)->enabled);
  pc.user().press("OK");
  EXPECT_TRUE(pc.hotkeys().empty());
  pc.user().pressHotkey(CtrlAlt, 'K');
  EXPECT_EQ(pc.session().screensaverStarts(), 0);
}

// Cancel undoes nothing: the box has already switched the hotkey off, which the next registration
// (here the end of a timed exit) carries out.
TEST(HotkeyDialog, TheBoxClearedThenCancelKeepsTheHotkeyUntilTheNextRegistration) {
  Desktop pc;
  auto app = pc.start("/h:k /x:s /t:30");
  HWND dialog = OpenHotkeyDialog(pc, app);
  pc.user().press("Use Hotkey (A-Z):");
  pc.user().press("Cancel");
  EXPECT_EQ(HotkeyLetters(pc), "K");
  pc.user().pressHotkey(CtrlAlt, 'K');  // still works: arms the timed exit
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  pc.tray().click(app);  // aborted: the hotkey comes back only if it is on
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Screensaver");
  EXPECT_TRUE(pc.hotkeys().empty());
  dialog = OpenHotkeyDialog(pc, app);
  EXPECT_EQ(pc.dialogs().control(dialog, IDC_HOTKEY_USE)->checked, UINT{BST_UNCHECKED});
  pc.user().press("Cancel");
}

TEST(HotkeyDialog, XChangedToQLeavesOnlyQ) {
  Desktop pc;
  auto app = pc.start("/h /x:s");
  EXPECT_EQ(HotkeyLetters(pc), "X");
  HWND dialog = OpenHotkeyDialog(pc, app);
  FillLetter(pc, dialog, "Q");
  pc.user().press("OK");
  EXPECT_EQ(HotkeyLetters(pc), "Q");
  pc.user().pressHotkey(CtrlAlt, 'X');
  EXPECT_EQ(pc.session().screensaverStarts(), 0);
  pc.user().pressHotkey(CtrlAlt, 'Q');
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
}

// Cancel keeps the registered letter but stores the one typed; the next registration takes the
// stored letter in place of the old one, never beside it.
TEST(HotkeyDialog, ALetterLeftByCancelReplacesTheOldOneAtTheNextRegistration) {
  Desktop pc;
  auto app = pc.start("/h /x:s /t:30");
  HWND dialog = OpenHotkeyDialog(pc, app);
  FillLetter(pc, dialog, "w");
  pc.user().press("Cancel");
  EXPECT_EQ(HotkeyLetters(pc), "X");
  dialog = OpenHotkeyDialog(pc, app);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_HOTKEY_LETTER), "W");
  pc.user().closeBox(dialog);
  pc.tray().click(app);  // arms: the hotkey is released
  EXPECT_TRUE(pc.hotkeys().empty());
  pc.tray().click(app);  // aborts: registered again, with the stored letter
  EXPECT_EQ(HotkeyLetters(pc), "W");
}

TEST(HotkeyDialog, TheCloseBoxClosesAtOnceWithoutACheck) {
  Desktop pc;
  auto app = pc.start("/h");
  HWND dialog = OpenHotkeyDialog(pc, app);
  FillLetter(pc, dialog, "");
  pc.user().closeBox(dialog);
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(HotkeyLetters(pc), "X");
}

// The dialog is open while the hotkey arms a timed exit and while that exit fires. OK while armed
// takes the letter but leaves the hotkey released; the end of the timed exit registers it. There
// is never more than one exit timer and one hotkey.
TEST(HotkeyDialog, ATimedExitArmedAndFiredWhileTheDialogIsOpen) {
  Desktop pc;
  auto app = pc.start("/h /x:s /t:30");
  HWND dialog = OpenHotkeyDialog(pc, app);
  pc.user().pressHotkey(CtrlAlt, 'X');
  EXPECT_EQ(pc.tray().iconOf(app)->tip, "Timed Exit");
  FillLetter(pc, dialog, "q");
  pc.user().press("OK");
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_EQ(HotkeyLetters(pc), "");  // released while armed
  pc.clock().advance(seconds(10));
  pc.user().pressHotkey(CtrlAlt, 'X');  // nothing is registered: the press does nothing
  pc.clock().advance(seconds(20));
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_EQ(HotkeyLetters(pc), "Q");  // the letter taken while armed, registered at its end
  FillLetter(pc, OpenHotkeyDialog(pc, app), "x");
  pc.user().press("OK");
  pc.clock().advance(seconds(60));
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
  EXPECT_EQ(HotkeyLetters(pc), "X");

  dialog = OpenHotkeyDialog(pc, app);
  pc.user().pressHotkey(CtrlAlt, 'X');
  pc.clock().advance(seconds(30));  // fires with the dialog up
  EXPECT_EQ(pc.session().screensaverStarts(), 2);
  EXPECT_EQ(pc.dialogs().find("Set Hotkey"), dialog);
  pc.user().press("OK");
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_EQ(HotkeyLetters(pc), "X");
  EXPECT_FALSE(app.ended());
}

// The tray still answers while the dialog is open; choosing it again leaves the one that is open,
// and that one still sets the letter.
TEST(HotkeyDialog, ChosenAgainWhileOpenTheOneDialogStaysAndWorks) {
  Desktop pc;
  auto app = pc.start("/h /x:s");
  HWND first = OpenHotkeyDialog(pc, app);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(OpenHotkeyDialog(pc, app), first);
  EXPECT_EQ(pc.dialogs().open(), std::vector<HWND>{first});
  FillLetter(pc, first, "w");
  pc.dialogs().press(first, IDOK);
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_EQ(HotkeyLetters(pc), "W");
  EXPECT_TRUE(pc.window(app.windows()[0])->enabled);
}

// A letter that another program holds is refused in a box that names the combination; the letter
// the user had stays registered, also at the next registration, and another letter is taken.
TEST(HotkeyDialog, ALetterThatAnotherProgramHoldsIsRefusedAndTheOldOneStays) {
  Desktop pc;
  pc.holdHotkey(CtrlAlt, 'Q');
  auto app = pc.start("/h /x:s /t:30");
  HWND dialog = OpenHotkeyDialog(pc, app);
  FillLetter(pc, dialog, "q");
  pc.user().press("OK");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Ctrl+Alt+Q is in use by another program. Choose another letter.");
  EXPECT_EQ(pc.openBox()->style, ErrorStyle);
  EXPECT_EQ(pc.beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(HotkeyLetters(pc), "X");  // taken back before the box is shown
  pc.user().answer(IDOK);
  EXPECT_EQ(pc.dialogs().find("Set Hotkey"), dialog);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_HOTKEY_LETTER), "Q");  // as typed, for the user to change
  pc.user().closeBox(dialog);
  pc.tray().click(app);  // arms: released
  pc.tray().click(app);  // aborts: registered again, with the letter the user had
  EXPECT_EQ(HotkeyLetters(pc), "X");

  dialog = OpenHotkeyDialog(pc, app);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_HOTKEY_LETTER), "X");
  FillLetter(pc, dialog, "w");
  pc.user().press("OK");
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_EQ(HotkeyLetters(pc), "W");
  EXPECT_EQ(pc.boxes().size(), 1u);
}

// A refused letter changes nothing: after the error box and the close box the letter the user had
// is the one registered at the next registration (a timed exit aborted), shown, and saved.
TEST(HotkeyDialog, ARefusedLetterLeavesTheLetterTheUserHad) {
  for (const char* typed : {"", "5", "\xE9"}) {
    SCOPED_TRACE(std::string("'") + typed + "'");
    Desktop pc;
    auto app = pc.start("/h:k /x:s /t:30");
    HWND dialog = OpenHotkeyDialog(pc, app);
    FillLetter(pc, dialog, typed);
    pc.user().press("OK");
    ASSERT_TRUE(pc.openBox());
    pc.user().answer(IDOK);
    pc.user().closeBox(dialog);
    pc.tray().click(app);  // arms: released
    pc.tray().click(app);  // aborts: registered again
    EXPECT_EQ(HotkeyLetters(pc), "K");

    dialog = OpenHotkeyDialog(pc, app);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_HOTKEY_LETTER), "K");
    pc.user().closeBox(dialog);
    EXPECT_EQ(SavedSettings(pc, app)["HotKey"], "K");
  }
}
