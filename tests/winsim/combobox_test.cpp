// The drop-down list combo box: a click drops its list, a top-level window in front of the dialog
// that leaves the dialog active; while it is down the list has the mouse and Enter and Esc, and
// every way of closing it tells the dialog once.
#include "machine_test.h"
#include "templates.h"
#include "winsim/machine.h"

using winsim::Desktop;

namespace {

constexpr WORD ComboTemplate = 320;
constexpr int ComboId = 1136;
constexpr int EditId = 30;
constexpr unsigned ComboBoxAtom = 0x85;
constexpr UINT DestroyYourself = WM_USER + 1;

std::vector<WPARAM> g_notes;  // WM_COMMAND to the dialog but the edit's: MAKEWPARAM(id, code)

INT_PTR CALLBACK NotedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) != EditId) g_notes.push_back(wParam);
  if (message == DestroyYourself) DestroyWindow(dialog);
  return 0;  // OK and Cancel keep the dialog open: what they were told is in g_notes
}

// A probe's dialog: the combo box of three entries (the first selected), OK (the default),
// Cancel and an edit, run by a loop that gives the dialog manager its keys. The controls stand in
// rows in their order; with the combo box last its list drops below them all, first it covers OK.
winsim::App OpenCombo(Desktop& pc, HWND* dialog, bool comboFirst = false) {
  std::vector<templates::Item> items = {{templates::Edit, EditId, "", WS_BORDER | WS_TABSTOP},
                                        {templates::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
                                        {templates::Button, IDCANCEL, "Cancel", WS_TABSTOP}};
  templates::Item comboItem{ComboBoxAtom, ComboId, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
  items.insert(comboFirst ? items.begin() : items.end(), comboItem);
  pc.dialogs().addProbeTemplate(ComboTemplate, templates::Dialog("Pick", 0, items));
  return pc.startProbe([=] {
    *dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ComboTemplate), nullptr,
                                 NotedDialogProc, 0);
    HWND combo = GetDlgItem(*dialog, ComboId);
    for (const char* name : {"One", "Two", "Three"}) {
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    ShowWindow(*dialog, SW_SHOW);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
      if (IsWindow(*dialog) && IsDialogMessageA(*dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    return 0;
  });
}

// The frontmost visible top-level window, as "CLASS \"TITLE\"".
std::string Front(Desktop& pc, HWND any) {
  for (HWND window = GetWindow(any, GW_HWNDFIRST); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
    std::optional<winsim::WindowInfo> info = pc.window(window);
    if (info && info->visible && info->parent == nullptr) return info->className + " \"" + info->title + "\"";
  }
  return "nothing";
}

WPARAM Note(int id, WORD code) { return MAKEWPARAM(id, code); }

bool Focused(Desktop& pc, HWND dialog, int id) {
  std::optional<winsim::ControlInfo> control = pc.dialogs().control(dialog, id);
  return control && control->focused;
}

}  // namespace

TEST(ComboBox, AClickDropsTheListInFrontAndTheDialogStaysActive) {
  g_notes.clear();
  Desktop pc;
  HWND dialog = nullptr;
  OpenCombo(pc, &dialog);
  HWND combo = GetDlgItem(dialog, ComboId);
  EXPECT_EQ(Front(pc, dialog), "#32770 \"Pick\"");
  EXPECT_EQ(pc.send(combo, CB_GETDROPPEDSTATE), FALSE);
  pc.user().click(dialog, ComboId);
  EXPECT_EQ(Front(pc, dialog), "ComboLBox \"\"");
  EXPECT_EQ(pc.send(combo, CB_GETDROPPEDSTATE), TRUE);
  EXPECT_EQ(pc.foreground(), dialog);
  EXPECT_TRUE(Focused(pc, dialog, ComboId));
  EXPECT_EQ(GetCapture(), combo);
  EXPECT_EQ(g_notes, std::vector<WPARAM>{Note(ComboId, CBN_DROPDOWN)});
  pc.clock().advance(std::chrono::seconds(1));
  EXPECT_EQ(Front(pc, dialog), "ComboLBox \"\"");  // it stays down until something closes it
  EXPECT_EQ(pc.dialogs().text(dialog, ComboId), "One");
}

// Each way from a freshly dropped list: the list closes, the dialog is told CBN_CLOSEUP and
// nothing else (a click or a key that closes the list does no more), the dialog stays in front.
TEST(ComboBox, AClickOutsideTheListOrAKeyOnlyClosesIt) {
  const struct {
    const char* how;
    std::function<void(Desktop&, HWND)> act;
    int focusAfter;
  } cases[] = {
      {"click on OK", [](Desktop& pc, HWND dialog) { pc.user().click(dialog, IDOK); }, ComboId},
      {"click on the edit", [](Desktop& pc, HWND dialog) { pc.user().click(dialog, EditId); }, ComboId},
      {"click on the combo box", [](Desktop& pc, HWND dialog) { pc.user().click(dialog, ComboId); }, ComboId},
      {"close box", [](Desktop& pc, HWND dialog) { pc.user().closeBox(dialog); }, ComboId},
      {"Esc", [](Desktop& pc, HWND) { pc.user().key("escape"); }, ComboId},
      {"Enter", [](Desktop& pc, HWND) { pc.user().key("enter"); }, ComboId},
      {"F4", [](Desktop& pc, HWND) { pc.user().key("f4"); }, ComboId},
      {"Alt+Down", [](Desktop& pc, HWND) { pc.user().key("alt+down"); }, ComboId},
      {"Tab", [](Desktop& pc, HWND) { pc.user().key("tab"); }, EditId},  // the first, around
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    g_notes.clear();
    Desktop pc;
    HWND dialog = nullptr;
    OpenCombo(pc, &dialog);
    pc.user().click(dialog, ComboId);
    ASSERT_EQ(Front(pc, dialog), "ComboLBox \"\"");
    g_notes.clear();
    c.act(pc, dialog);
    EXPECT_EQ(Front(pc, dialog), "#32770 \"Pick\"");
    EXPECT_EQ(g_notes, std::vector<WPARAM>{Note(ComboId, CBN_CLOSEUP)});
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Focused(pc, dialog, c.focusAfter));
    EXPECT_EQ(pc.dialogs().text(dialog, ComboId), "One");
    // The list up again, the same click or key does its own work.
    g_notes.clear();
    pc.user().click(dialog, EditId);
    EXPECT_TRUE(Focused(pc, dialog, EditId));
    pc.user().click(dialog, IDOK);
    EXPECT_EQ(g_notes, std::vector<WPARAM>{Note(IDOK, BN_CLICKED)});
  }
}

// With the list down the arrows move the selection as they do with it up, and Enter keeps it; F4
// and Alt+Down drop the list too; with the list up Enter and Esc are the dialog's again.
TEST(ComboBox, KeysMoveTheSelectionInTheDroppedListAndDropIt) {
  g_notes.clear();
  Desktop pc;
  HWND dialog = nullptr;
  OpenCombo(pc, &dialog);
  pc.user().click(dialog, ComboId);
  g_notes.clear();
  pc.user().key("down");
  EXPECT_EQ(Front(pc, dialog), "ComboLBox \"\"");
  EXPECT_EQ(pc.dialogs().text(dialog, ComboId), "Two");
  pc.user().key("enter");
  EXPECT_EQ(Front(pc, dialog), "#32770 \"Pick\"");
  EXPECT_EQ(pc.dialogs().text(dialog, ComboId), "Two");
  EXPECT_EQ(g_notes, (std::vector<WPARAM>{Note(ComboId, CBN_SELCHANGE), Note(ComboId, CBN_CLOSEUP)}));
  for (const char* chord : {"f4", "alt+down"}) {
    SCOPED_TRACE(chord);
    g_notes.clear();
    pc.user().key(chord);
    EXPECT_EQ(Front(pc, dialog), "ComboLBox \"\"");
    EXPECT_EQ(g_notes, std::vector<WPARAM>{Note(ComboId, CBN_DROPDOWN)});
    pc.user().key("escape");
    EXPECT_EQ(Front(pc, dialog), "#32770 \"Pick\"");
  }
  g_notes.clear();
  pc.user().key("enter");
  pc.user().key("escape");
  EXPECT_EQ(g_notes, (std::vector<WPARAM>{Note(IDOK, BN_CLICKED), Note(IDCANCEL, BN_CLICKED)}));
}

// A click on an entry of the list picks it and closes the list, though another control lies beneath.
TEST(ComboBox, AClickOnAnEntryPicksItAndClosesTheList) {
  g_notes.clear();
  Desktop pc;
  HWND dialog = nullptr;
  OpenCombo(pc, &dialog, true);
  pc.user().click(dialog, ComboId);
  g_notes.clear();
  pc.user().click(dialog, EditId);  // beneath the list's second row
  EXPECT_EQ(Front(pc, dialog), "#32770 \"Pick\"");
  EXPECT_EQ(pc.dialogs().text(dialog, ComboId), "Two");
  EXPECT_EQ(g_notes, (std::vector<WPARAM>{Note(ComboId, CBN_SELCHANGE), Note(ComboId, CBN_CLOSEUP)}));
}

// A dialog that goes while its combo box's list is down takes the list with it, and the mouse is
// free again.
TEST(ComboBox, TheListGoesWithItsDialog) {
  g_notes.clear();
  Desktop pc;
  HWND dialog = nullptr;
  OpenCombo(pc, &dialog);
  HWND combo = GetDlgItem(dialog, ComboId);
  pc.user().click(dialog, ComboId);
  ASSERT_EQ(GetCapture(), combo);
  HWND list = GetWindow(dialog, GW_HWNDFIRST);
  ASSERT_EQ(Front(pc, dialog), "ComboLBox \"\"");
  pc.send(dialog, DestroyYourself);
  EXPECT_FALSE(pc.window(dialog).has_value());
  EXPECT_FALSE(pc.window(list).has_value());
  EXPECT_EQ(GetCapture(), nullptr);
}
