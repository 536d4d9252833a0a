// The list box: entries with their values, the selection by click, double click and keys, what it
// tells its dialog; and other applications that end while a program holds their process.
#include <cstring>

#include "machine_test.h"
#include "templates.h"
#include "winsim/machine.h"

using machine_test::RunLoop;
using winsim::Desktop;

namespace {

constexpr WORD ListTemplate = 310;
constexpr int ListId = 20;
constexpr unsigned ListBoxAtom = 0x83;

std::vector<WPARAM> g_notes;  // WM_COMMAND from the list: MAKEWPARAM(id, code)

INT_PTR CALLBACK NotedDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == ListId) g_notes.push_back(wParam);
  return 0;
}

// A probe's dialog with one notifying list box of three entries, each with a value.
winsim::App OpenList(Desktop& pc, HWND* dialog) {
  pc.dialogs().addProbeTemplate(
      ListTemplate, templates::Dialog("Pick", 0, {{ListBoxAtom, ListId, "", LBS_NOTIFY | WS_TABSTOP}}));
  return pc.startProbe([=] {
    *dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ListTemplate), nullptr,
                                 NotedDialogProc, 0);
    HWND list = GetDlgItem(*dialog, ListId);
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (LPARAM i = 0; i < 3; ++i) {
      LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
      SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), 100 + i);
    }
    ShowWindow(*dialog, SW_SHOW);
    return RunLoop();
  });
}

}  // namespace

TEST(ListBox, EntriesValuesAndTheirErrors) {
  g_notes.clear();
  Desktop pc;
  HWND dialog = nullptr;
  OpenList(pc, &dialog);
  HWND list = GetDlgItem(dialog, ListId);
  EXPECT_EQ(pc.dialogs().items(dialog, ListId), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(pc.send(list, LB_GETCOUNT), 3);
  EXPECT_EQ(pc.send(list, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(pc.send(list, LB_GETITEMDATA, 2), 102);
  char text[16];
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(pc.send(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 4);
  EXPECT_STREQ(text, "Beta");
  EXPECT_EQ(text[5], '#');  // nothing past the text and its NUL
  EXPECT_EQ(pc.send(list, LB_GETTEXTLEN, 2), 5);
  for (UINT message : {LB_GETTEXTLEN, LB_GETITEMDATA, LB_SETITEMDATA, LB_DELETESTRING}) {
    EXPECT_EQ(pc.send(list, message, 3), LB_ERR) << message;
  }
  EXPECT_EQ(pc.send(list, LB_SETCURSEL, 2), 2);
  EXPECT_EQ(pc.dialogs().selection(dialog, ListId), 2);
  EXPECT_EQ(pc.send(list, LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);  // as documented
  EXPECT_EQ(pc.send(list, LB_GETCURSEL), LB_ERR);
  EXPECT_TRUE(g_notes.empty());  // a program's own changes are not told
  EXPECT_EQ(pc.send(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("First")), 0);
  EXPECT_EQ(pc.send(list, LB_DELETESTRING, 2), 3);
  EXPECT_EQ(pc.dialogs().items(dialog, ListId), (std::vector<std::string>{"First", "Alpha", "Gamma"}));
  pc.send(list, LB_RESETCONTENT);
  EXPECT_TRUE(pc.dialogs().items(dialog, ListId).empty());
}

TEST(ListBox, TheUsersClicksDoubleClicksAndKeys) {
  g_notes.clear();
  Desktop pc;
  HWND dialog = nullptr;
  OpenList(pc, &dialog);
  pc.user().choose(dialog, ListId, "Beta");
  EXPECT_EQ(pc.dialogs().selection(dialog, ListId), 1);
  EXPECT_TRUE(pc.dialogs().control(dialog, ListId)->focused);
  pc.user().choose(dialog, ListId, "Beta");  // no change, nothing to tell
  pc.user().doubleChoose(dialog, ListId, "Gamma");
  EXPECT_EQ(pc.dialogs().selection(dialog, ListId), 2);
  EXPECT_EQ(g_notes, (std::vector<WPARAM>{MAKEWPARAM(ListId, LBN_SELCHANGE),
                                          MAKEWPARAM(ListId, LBN_SELCHANGE),
                                          MAKEWPARAM(ListId, LBN_DBLCLK)}));
  const struct {
    const char* key;
    int selected;
  } keys[] = {{"up", 1}, {"up", 0}, {"up", 0}, {"end", 2}, {"down", 2}, {"home", 0}};
  for (const auto& k : keys) {
    pc.user().key(k.key);
    EXPECT_EQ(pc.dialogs().selection(dialog, ListId), k.selected) << k.key;
  }
  auto refused = machine_test::FailuresOf([&] { pc.user().choose(dialog, ListId, "Delta"); });
  ASSERT_EQ(refused.size(), 1u);  // no such entry: the step fails and does nothing
  EXPECT_NE(refused[0].find("no entry \"Delta\""), std::string::npos) << refused[0];
  EXPECT_EQ(pc.dialogs().selection(dialog, ListId), 0);
}

TEST(Applications, EndingOnTheSpotSignalsTheirProcess) {
  Desktop pc;
  auto app = pc.apps().start({});
  HANDLE process = nullptr;
  DWORD before = 0, after = 0;
  pc.startProbe([&] {
    process = OpenProcess(SYNCHRONIZE, FALSE, app.pid());
    before = WaitForSingleObject(process, 0);
    return RunLoop();
  });
  EXPECT_EQ(before, static_cast<DWORD>(WAIT_TIMEOUT));
  auto now = pc.clock().now();
  pc.apps().end(app, 3);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.exitCode(), 3u);
  EXPECT_FALSE(app.terminated());
  EXPECT_TRUE(app.windows().empty());
  HANDLE late = reinterpret_cast<HANDLE>(1);
  pc.startProbe([&] {
    after = WaitForSingleObject(process, 0);
    late = OpenProcess(SYNCHRONIZE, FALSE, app.pid());
    return 0;
  });
  EXPECT_EQ(after, static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(late, nullptr);  // an ended process cannot be opened
  EXPECT_EQ(pc.clock().now(), now);  // a look without waiting takes no time
}

TEST(Applications, AWindowClosedFromOutsideGoesAndTheLastOneEndsTheApplication) {
  Desktop pc;
  winsim::AppSpec behaviour;
  behaviour.windows = {winsim::AppWindow{}, winsim::AppWindow{"Other", "Second", false, false}};
  auto app = pc.apps().start(behaviour);
  HWND first = app.window(0), second = app.window(1);
  pc.post(first, WM_CLOSE);
  EXPECT_EQ(app.windows(), std::vector<HWND>{second});
  EXPECT_FALSE(app.ended());
  pc.post(second, WM_CLOSE);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(app.messages(), (std::vector<UINT>{WM_CLOSE, WM_CLOSE}));
}

TEST(ListBox, SortedEntriesAndAListLongerThanItsWindowScrolls) {
  Desktop pc;
  constexpr WORD SortedTemplate = 311;
  pc.dialogs().addProbeTemplate(
      SortedTemplate,
      templates::Dialog("Sorted", 0, {{ListBoxAtom, ListId, "", LBS_NOTIFY | LBS_SORT | WS_TABSTOP}}));
  HWND dialog = nullptr;
  pc.startProbe([&] {
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(SortedTemplate), nullptr,
                                NotedDialogProc, 0);
    for (const char* name : {"delta", "Bravo", "alpha", "Charlie", "echo", "foxtrot"}) {
      SendDlgItemMessageA(dialog, ListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    ShowWindow(dialog, SW_SHOW);
    return RunLoop();
  });
  HWND list = GetDlgItem(dialog, ListId);
  // Sorted without regard to case, whatever the order they came in.
  EXPECT_EQ(pc.dialogs().items(dialog, ListId),
            (std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta", "echo", "foxtrot"}));
  EXPECT_EQ(pc.send(list, LB_GETITEMHEIGHT), 13);
  RECT client{};
  GetClientRect(list, &client);
  int rows = client.bottom / 13;
  ASSERT_LT(rows, 6);  // the template's list shows fewer entries than it holds
  EXPECT_EQ(pc.send(list, LB_GETTOPINDEX), 0);
  pc.user().choose(dialog, ListId, "foxtrot");  // the user scrolls down to it first
  EXPECT_EQ(pc.dialogs().selection(dialog, ListId), 5);
  EXPECT_EQ(pc.send(list, LB_GETTOPINDEX), 6 - rows);
  RECT item{};
  EXPECT_EQ(pc.send(list, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&item)), LB_OKAY);
  EXPECT_EQ(item.top, (rows - 1) * 13);
  EXPECT_EQ(item.bottom - item.top, 13);
  EXPECT_EQ(pc.send(list, LB_SETTOPINDEX, 0), LB_OKAY);
  EXPECT_EQ(pc.send(list, LB_SETTOPINDEX, 6), LB_ERR);
  pc.user().choose(dialog, ListId, "alpha");
  EXPECT_EQ(pc.dialogs().selection(dialog, ListId), 0);
}

// The width the horizontal scroll bar scrolls over is the owner's (LB_SETHORIZONTALEXTENT, 0 at
// first); the bar shows only with WS_HSCROLL and an extent wider than the list's client area, and
// emptying the list keeps the extent.
TEST(ListBox, TheHorizontalScrollBarShowsForAnExtentWiderThanTheList) {
  for (DWORD hscroll : {DWORD{WS_HSCROLL}, DWORD{0}}) {
    SCOPED_TRACE(hscroll != 0 ? "WS_HSCROLL" : "no WS_HSCROLL");
    Desktop pc;
    constexpr WORD WideTemplate = 312;
    pc.dialogs().addProbeTemplate(
        WideTemplate, templates::Dialog("Wide", 0, {{ListBoxAtom, ListId, "", LBS_NOTIFY | WS_BORDER | hscroll}}));
    HWND dialog = nullptr;
    pc.startProbe([&] {
      dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(WideTemplate), nullptr,
                                  NotedDialogProc, 0);
      SendDlgItemMessageA(dialog, ListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
      ShowWindow(dialog, SW_SHOW);
      return RunLoop();
    });
    HWND list = GetDlgItem(dialog, ListId);
    const int inside = pc.window(list)->width - 2;  // within its border
    EXPECT_EQ(pc.send(list, LB_GETHORIZONTALEXTENT), 0);
    EXPECT_FALSE(pc.dialogs().horizontalScroll(dialog, ListId));
    pc.send(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(inside + 40));
    EXPECT_EQ(pc.send(list, LB_GETHORIZONTALEXTENT), inside + 40);
    if (hscroll != 0) {
      EXPECT_EQ(pc.dialogs().horizontalScroll(dialog, ListId), inside + 40);
    } else {
      EXPECT_FALSE(pc.dialogs().horizontalScroll(dialog, ListId));
    }
    pc.send(list, LB_RESETCONTENT);
    EXPECT_EQ(pc.send(list, LB_GETHORIZONTALEXTENT), inside + 40);
    pc.send(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(inside));  // the client area holds it
    EXPECT_FALSE(pc.dialogs().horizontalScroll(dialog, ListId));
  }
}
