// Modeless dialogs from compiled templates: the dialog and its controls, WM_INITDIALOG, control
// texts, the dialog procedure's results and defaults, and the user's clicks.
#include <cstring>

#include "machine_test.h"
#include "resource.h"
#include "winsim/machine.h"
#include "winsim/resources/resources.h"

using machine_test::RunLoop;
using winsim::Desktop;

namespace {

constexpr WORD OkCancelTemplate = 300;  // built below: OK, Cancel and an edit
constexpr UINT SysCommandClose = 0xF060;
constexpr int EditId = 10;

std::vector<std::uint8_t> TemplateBytes(WORD id) {
  auto file = winsim::res::load_res_file(HALTIX_RES_PATH);
  if (!file) return {};
  const winsim::res::Resource* found =
      file->find(winsim::res::ResName(winsim::res::ResType::Dialog), winsim::res::ResName(id));
  return found != nullptr ? found->data : std::vector<std::uint8_t>{};
}

// A classic dialog template as a resource compiler writes it: caption "Ask", no font; an OK and a
// Cancel button and an edit.
std::vector<std::uint8_t> OkCancelBytes() {
  std::vector<std::uint8_t> bytes;
  auto word = [&](unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  };
  auto dword = [&](DWORD value) {
    word(value & 0xFFFF);
    word(value >> 16);
  };
  auto text = [&](const char* chars) {
    for (const char* c = chars; *c != '\0'; ++c) word(static_cast<unsigned char>(*c));
    word(0);
  };
  auto align = [&] {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
  };
  dword(WS_POPUP | WS_SYSMENU | 0x00C00000);  // popup, system menu, caption
  dword(0);
  word(3);
  word(0), word(0), word(100), word(50);
  word(0), word(0);  // no menu, the system's dialog class
  text("Ask");
  const struct {
    int id;
    unsigned atom;
    const char* title;
  } items[] = {{IDOK, 0x80, "OK"}, {IDCANCEL, 0x80, "Cancel"}, {EditId, 0x81, ""}};
  for (const auto& item : items) {
    align();
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    word(5), word(5), word(40), word(14);
    word(static_cast<unsigned>(item.id));
    word(0xFFFF), word(item.atom);
    text(item.title);
    word(0);  // no creation data
  }
  return bytes;
}

struct DialogSeen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<DialogSeen> g_seen;
bool g_closeDestroys = false;

// WM_USER: sets DWL_MSGRESULT to wParam and returns lParam; WM_CTLCOLORSTATIC: returns 0x5151.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(DialogSeen{message, wParam, lParam});
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_COUNTDOWN_CLOSE) DestroyWindow(dialog);
  if (message == WM_CLOSE && g_closeDestroys) DestroyWindow(dialog);
  if (message == WM_USER) {
    SetWindowLongA(dialog, DWL_MSGRESULT, static_cast<LONG>(wParam));
    return lParam;
  }
  if (message == WM_CTLCOLORSTATIC) return 0x5151;
  return 0;
}

std::vector<UINT> SeenMessages() {
  std::vector<UINT> list;
  for (const DialogSeen& seen : g_seen) list.push_back(seen.message);
  return list;
}

// A probe that opens template `id` with its owner window, shows it when `show`, and then serves
// its messages.
winsim::App OpenDialog(Desktop& pc, WORD id, HWND* dialog, LPARAM initParam = 0,
                       bool show = true) {
  pc.dialogs().addProbeTemplate(id, id == OkCancelTemplate ? OkCancelBytes() : TemplateBytes(id));
  return pc.startProbe([=] {
    HWND owner = machine_test::MakeRecordingWindow("owner");
    *dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner,
                                 RecordingDialogProc, initParam);
    if (show) ShowWindow(*dialog, SW_SHOW);
    return RunLoop();
  });
}

class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    machine_test::ResetRecording();
    g_seen.clear();
    g_closeDestroys = false;
  }
};

}  // namespace

TEST_F(Dialogs, TheCountdownTemplateBecomesADialogWithItsControls) {
  Desktop pc;
  HWND dialog = nullptr;
  auto probe = OpenDialog(pc, DLG_COUNTDOWN, &dialog, 0x1234, false);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(pc.dialogs().find(DLG_COUNTDOWN), dialog);
  auto info = pc.window(dialog);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, "Countdown");
  EXPECT_FALSE(info->visible);  // the template has no WS_VISIBLE and nothing showed it
  EXPECT_NE(info->style & WS_SYSMENU, 0u);
  auto controls = pc.dialogs().controls(dialog);
  ASSERT_EQ(controls.size(), 5u);
  const struct {
    int id;
    const char* className;
    const char* text;
  } expected[] = {
      {IDC_COUNTDOWN_CLOSE, "Button", "Close"},
      {IDC_COUNTDOWN_ABORT, "Button", "Abort"},
      {-1, "Static", "Press Abort to stop countdown"},
      {IDC_COUNTDOWN_TIME, "Edit", ""},
      {IDC_COUNTDOWN_TEXT, "Static", ""},
  };
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(controls[i].id, expected[i].id);
    EXPECT_EQ(controls[i].className, expected[i].className);
    EXPECT_EQ(controls[i].text, expected[i].text);
    EXPECT_NE(controls[i].style & WS_CHILD, 0u);
  }
  // WM_INITDIALOG first, with the first tab stop control and the creation value.
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0].message, UINT{WM_INITDIALOG});
  EXPECT_EQ(g_seen[0].wParam, reinterpret_cast<WPARAM>(controls[0].handle));
  EXPECT_EQ(g_seen[0].lParam, 0x1234);
  // The dialog is a top-level window of the probe; its controls are not.
  std::vector<HWND> topLevel;
  pc.startProbe([&] {
    static std::vector<HWND>* list;
    list = &topLevel;
    EnumWindows([](HWND window, LPARAM) -> BOOL {
      list->push_back(window);
      return TRUE;
    }, 0);
    return 0;
  });
  EXPECT_EQ(std::count(topLevel.begin(), topLevel.end(), dialog), 1);
  for (const auto& control : controls) {
    EXPECT_EQ(std::count(topLevel.begin(), topLevel.end(), control.handle), 0);
  }
  DWORD pid = 0;
  pc.startProbe([&] {
    GetWindowThreadProcessId(controls[0].handle, &pid);
    return 0;
  });
  EXPECT_EQ(pid, pc.apps().pidOf(probe));
}

TEST_F(Dialogs, ControlTextsAreSetAndReadByControlId) {
  Desktop pc;
  HWND dialog = nullptr;
  OpenDialog(pc, DLG_COUNTDOWN, &dialog);
  BOOL set = FALSE, setMissing = TRUE;
  UINT whole = 0, cut = 0, missing = 9;
  char buffer[16], small[3], none[4];
  std::memset(buffer, '#', sizeof buffer);
  std::memset(none, '#', sizeof none);
  HWND item = nullptr, noItem = reinterpret_cast<HWND>(1);
  pc.startProbe([&] {
    set = SetDlgItemTextA(dialog, IDC_COUNTDOWN_TIME, "00:10");
    setMissing = SetDlgItemTextA(dialog, 999, "x");
    whole = GetDlgItemTextA(dialog, IDC_COUNTDOWN_TIME, buffer, sizeof buffer);
    cut = GetDlgItemTextA(dialog, IDC_COUNTDOWN_TIME, small, sizeof small);
    missing = GetDlgItemTextA(dialog, 999, none, sizeof none);
    item = GetDlgItem(dialog, IDC_COUNTDOWN_TIME);
    noItem = GetDlgItem(dialog, 999);
    return 0;
  });
  EXPECT_TRUE(set);
  EXPECT_FALSE(setMissing);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_COUNTDOWN_TIME), "00:10");
  EXPECT_EQ(whole, 5u);
  EXPECT_STREQ(buffer, "00:10");
  EXPECT_EQ(buffer[6], '#');
  EXPECT_EQ(cut, 2u);
  EXPECT_STREQ(small, "00");
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(none[0], '\0');
  EXPECT_EQ(item, pc.dialogs().controls(dialog)[3].handle);
  EXPECT_EQ(noItem, nullptr);
}

TEST_F(Dialogs, APressedButtonReachesTheDialogProcedure) {
  Desktop pc;
  HWND dialog = nullptr;
  OpenDialog(pc, DLG_COUNTDOWN, &dialog);
  HWND abort = pc.dialogs().controls(dialog)[1].handle;
  pc.dialogs().press(dialog, IDC_COUNTDOWN_ABORT);
  ASSERT_EQ(g_seen.back().message, UINT{WM_COMMAND});
  EXPECT_EQ(g_seen.back().wParam, WPARAM{IDC_COUNTDOWN_ABORT});  // BN_CLICKED in the high word
  EXPECT_EQ(g_seen.back().lParam, reinterpret_cast<LPARAM>(abort));
  EXPECT_EQ(pc.dialogs().find(DLG_COUNTDOWN), dialog);
  // The procedure destroys the dialog on Close: the dialog and its controls go.
  auto controls = pc.dialogs().controls(dialog);
  pc.dialogs().press(dialog, IDC_COUNTDOWN_CLOSE);
  EXPECT_EQ(pc.dialogs().find(DLG_COUNTDOWN), nullptr);
  EXPECT_TRUE(pc.dialogs().open().empty());
  EXPECT_FALSE(pc.window(dialog));
  for (const auto& control : controls) EXPECT_FALSE(pc.window(control.handle));
  std::vector<UINT> seen = SeenMessages();
  std::vector<UINT> tail(seen.end() - 3, seen.end());
  EXPECT_EQ(tail, (std::vector<UINT>{WM_COMMAND, WM_DESTROY, WM_NCDESTROY}));
}

// A message box is a dialog of the manager's too, but the dialogs on screen are the programs' own.
TEST_F(Dialogs, TheDialogsOnScreenLeaveOutAMessageBox) {
  Desktop pc;
  pc.dialogs().addProbeTemplate(OkCancelTemplate, OkCancelBytes());
  HWND dialog = nullptr;
  pc.startProbe([&dialog] {
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(OkCancelTemplate),
                                nullptr, RecordingDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    MessageBoxA(nullptr, "Still there?", "Box", MB_OK);
    return RunLoop();
  });
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(pc.boxes().size(), 1u);
  ASSERT_TRUE(pc.window(pc.boxes()[0].window));  // the box is up
  EXPECT_EQ(pc.dialogs().open(), std::vector<HWND>{dialog});
}

// A single-line field without ES_AUTOHSCROLL does not scroll: it takes a typed character only
// while its whole text, in the dialog's font with each character's own width, still fits, and
// tells the dialog EN_MAXTEXT for each one it refuses; a narrow character after a refused wide one
// may still fit. A field with ES_AUTOHSCROLL takes all. (The kept texts are what Windows' own edits
// keep of the same typing, as tests/wine/probes/typing-probe.sh shows them.)
TEST_F(Dialogs, AFieldThatDoesNotScrollTakesTypingOnlyWhileItsTextFits) {
  const struct {
    WORD dialogTemplate;
    int field;
    std::string typed, kept;
    int refused;
  } cases[] = {
      {DLG_HOTKEY, IDC_HOTKEY_LETTER, "5#5555'55", "5#55'", 4},
      {DLG_HOTKEY, IDC_HOTKEY_LETTER, "aaaaaaaaaaaa", "AAAA", 8},
      {DLG_HOTKEY, IDC_HOTKEY_LETTER, std::string(16, '\xff'), std::string(4, '\x9f'), 12},
      {DLG_TIMEDEXIT, IDC_TIMED_WARN_SECONDS, std::string(60, '\xff'), std::string(11, '\xff'), 49},
      {DLG_TIMEDEXIT, IDC_TIMED_AT, "    \xc7    Exit to DOS   \xff\xff\xff" "4l", "    \xc7    Exit tl", 12},
      {DLG_TIMEDEXIT, IDC_TIMED_TIMEOUT, "120005", "120005", 0},
      {DLG_RUNBEFORE, IDC_RUNBEFORE_EDIT1, std::string(60, '5'), std::string(60, '5'), 0},
  };
  for (const auto& c : cases) {
    Desktop pc;
    g_seen.clear();
    HWND dialog = nullptr;
    pc.dialogs().addProbeTemplate(c.dialogTemplate, TemplateBytes(c.dialogTemplate));
    pc.startProbe([&] {
      dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.dialogTemplate), nullptr,
                                  RecordingDialogProc, 0);
      ShowWindow(dialog, SW_SHOW);
      MSG message;
      while (GetMessageA(&message, nullptr, 0, 0)) {
        if (!IsDialogMessageA(dialog, &message)) DispatchMessageA(&message);
      }
      return 0;
    });
    pc.user().fill(dialog, c.field, c.typed);
    EXPECT_EQ(pc.dialogs().text(dialog, c.field), c.kept) << "typed: " << c.typed;
    int refused = 0;
    for (const DialogSeen& seen : g_seen) {
      if (seen.message == WM_COMMAND && LOWORD(seen.wParam) == c.field && HIWORD(seen.wParam) == EN_MAXTEXT) {
        ++refused;
      }
    }
    EXPECT_EQ(refused, c.refused) << "typed: " << c.typed;
  }
}

TEST_F(Dialogs, TheCloseBoxDoesNotDestroyAModelessDialog) {
  const struct {
    const char* name;
    WORD templateId;
    bool procedureDestroys;
    bool cancelPosted, stillOpen;
  } cases[] = {
      // The manager answers WM_CLOSE with a click of Cancel, whether or not there is one.
      {"procedure ignores it, no Cancel button", DLG_COUNTDOWN, false, true, true},
      {"procedure ignores it, with Cancel", OkCancelTemplate, false, true, true},
      // A dialog that destroys itself leaves the posted click with no window to go to.
      {"procedure destroys it", DLG_COUNTDOWN, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen.clear();
    g_closeDestroys = c.procedureDestroys;
    Desktop pc;
    HWND dialog = nullptr;
    OpenDialog(pc, c.templateId, &dialog);
    HWND cancel = c.templateId == OkCancelTemplate ? pc.dialogs().controls(dialog)[1].handle
                                                   : nullptr;
    g_seen.clear();
    pc.dialogs().closeBox(dialog);
    // The press on the close box, the system command it makes, and the close it asks for.
    ASSERT_GE(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, UINT{WM_NCLBUTTONDOWN});
    EXPECT_EQ(g_seen[0].wParam, WPARAM{HTCLOSE});
    EXPECT_EQ(g_seen[1].message, UINT{WM_SYSCOMMAND});
    EXPECT_EQ(g_seen[1].wParam, WPARAM{SysCommandClose});
    EXPECT_EQ(g_seen[2].message, UINT{WM_CLOSE});
    bool cancelSeen = false;
    for (const DialogSeen& seen : g_seen) {
      if (seen.message == WM_COMMAND && seen.wParam == IDCANCEL) {
        cancelSeen = true;
        EXPECT_EQ(seen.lParam, reinterpret_cast<LPARAM>(cancel));
      }
    }
    EXPECT_EQ(cancelSeen, c.cancelPosted);
    EXPECT_EQ(pc.dialogs().find(c.templateId) != nullptr, c.stillOpen);
  }
}

TEST_F(Dialogs, AHandledMessageAnswersWithDwlMsgResult) {
  Desktop pc;
  HWND dialog = nullptr;
  OpenDialog(pc, OkCancelTemplate, &dialog);
  LRESULT answered = 0, handledWithoutResult = 0, colour = 0, agreed = 0;
  pc.startProbe([&] {
    answered = SendMessageA(dialog, WM_USER, 77, TRUE);  // handled: DWL_MSGRESULT, not TRUE
    handledWithoutResult = SendMessageA(dialog, WM_USER, 0, 55);
    // The colour messages answer with the procedure's own result.
    colour = SendMessageA(dialog, WM_CTLCOLORSTATIC, 0, 0);
    return 0;
  });
  agreed = pc.send(dialog, WM_QUERYENDSESSION);  // the manager's default where it returns 0
  EXPECT_EQ(answered, 77);
  EXPECT_EQ(handledWithoutResult, 0);
  EXPECT_EQ(colour, 0x5151);
  EXPECT_EQ(agreed, TRUE);
  EXPECT_EQ(pc.window(dialog)->title, "Ask");
  EXPECT_EQ(pc.dialogs().text(dialog, IDCANCEL), "Cancel");
}

// A dialog keeps the address of what one opening owns in its user word, every bit of it (the
// host's addresses need more than 32), each dialog its own; a fresh dialog's word is 0.
TEST_F(Dialogs, TheUserWordKeepsAWholeAddressPerDialog) {
  Desktop pc;
  HWND first = nullptr;
  HWND second = nullptr;
  OpenDialog(pc, OkCancelTemplate, &first);
  OpenDialog(pc, OkCancelTemplate, &second);
  int firstState = 0;
  int secondState = 0;
  LONG_PTR fresh = -1, previous = -1, readFirst = 0, readSecond = 0;
  pc.startProbe([&] {
    fresh = GetWindowLongPtrA(first, DWLP_USER);
    previous = SetWindowLongPtrA(first, DWLP_USER, reinterpret_cast<LONG_PTR>(&firstState));
    SetWindowLongPtrA(second, DWLP_USER, reinterpret_cast<LONG_PTR>(&secondState));
    readFirst = GetWindowLongPtrA(first, DWLP_USER);
    readSecond = GetWindowLongPtrA(second, DWLP_USER);
    return 0;
  });
  EXPECT_EQ(fresh, 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(readFirst, reinterpret_cast<LONG_PTR>(&firstState));
  EXPECT_EQ(readSecond, reinterpret_cast<LONG_PTR>(&secondState));
}

TEST_F(Dialogs, NoDialogWithoutItsTemplate) {
  Desktop pc;
  HWND dialog = reinterpret_cast<HWND>(1);
  pc.startProbe([&] {
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4242), nullptr,
                                RecordingDialogProc, 0);
    return 0;
  });
  EXPECT_EQ(dialog, nullptr);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_TRUE(pc.dialogs().open().empty());
}
