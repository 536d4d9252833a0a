// Message boxes (a window with its text and buttons, run in the one modal loop) and beeps.
#include <algorithm>
#include <deque>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "sim.h"
#include "user_boxes.h"
#include "user_dialogs.h"
#include "user_queue.h"
#include "user_windows.h"

namespace winsim {

struct BoxesState {
  std::vector<Box> boxes;  // every box shown in the session
  std::deque<int> scriptedAnswers;
  std::vector<UINT> beeps;
};

}  // namespace winsim

using namespace winsim;

namespace {

BoxesState& B() { return AreaOf(S().boxes); }

constexpr int BoxTextId = 0xFFFF;

std::string CaptionText(LPCSTR caption) { return caption != nullptr ? caption : "(none)"; }

// The buttons of a box's type, left to right.
std::vector<std::pair<int, const char*>> ButtonsOf(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// An answered box goes at once, as a dialog ended by EndDialog does: its owner is enabled again
// and the box is hidden, so that the window beneath is activated. Its loop returns the answer
// only when the loops opened inside it (a dialog opened from the icon's menu meanwhile) have
// ended; until then the box is hidden, not destroyed.
void EndAnsweredBox(HWND box) {
  QuietCalls quiet;
  for (auto& process : Processes()) {
    for (OpenBox* open : process->openBoxes) {
      if (open->window != box) continue;
      if (HWND owner = open->disabledOwner) {
        open->disabledOwner = nullptr;
        EnableWindow(owner, TRUE);
      }
    }
  }
  ShowWindow(box, SW_HIDE);
}

// A box ends with the button the user chose. Esc and the close box mean Cancel where the box has
// one and OK in a box with only OK; a box with neither (Yes/No) ignores them, as Windows documents.
// (Wine in Windows 98 mode ends both an OK box and a Yes/No box with IDCANCEL on Esc:
// tests/wine/probes/modal-probe.cpp.)
INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return message == WM_INITDIALOG ? FALSE : 0;
  int id = LOWORD(wParam);
  if (id == IDCANCEL && GetDlgItem(box, IDCANCEL) == nullptr) {
    if (GetDlgItem(box, IDOK) == nullptr) return TRUE;
    id = IDOK;
  }
  if (GetDlgItem(box, id) == nullptr || id == BoxTextId) return TRUE;
  for (auto& process : Processes()) {
    for (ModalFrame* frame : process->modal) {
      if (frame->window == box) {
        frame->ended = true;
        frame->result = id;
      }
    }
  }
  EndAnsweredBox(box);
  return TRUE;
}

HWND MakeBoxWindow(HWND owner, const Box& box, UINT style) {
  DWORD exStyle = (style & (MB_SYSTEMMODAL | MB_TOPMOST)) ? WS_EX_TOPMOST : 0;
  auto buttons = ButtonsOf(style);
  bool closable = std::any_of(buttons.begin(), buttons.end(),
                              [](const auto& b) { return b.first == IDCANCEL; }) ||
                  buttons.size() == 1;
  DWORD frame = WS_POPUP | WS_CAPTION | DS_MODALFRAME | (closable ? WS_SYSMENU : 0);
  std::string caption = box.caption ? *box.caption : "Error";
  HWND window = CreateWindowExA(exStyle, "#32770", caption.c_str(), frame, 0, 0, 300, 120, owner,
                                nullptr, nullptr, nullptr);
  if (window == nullptr) return nullptr;
  DialogInfo& info = AddDialog(window);
  info.handle = window;
  info.proc = BoxProc;
  info.box = true;
  CreateWindowExA(0, "Static", box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 60, 20, 220,
                  40, window, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(BoxTextId)),
                  nullptr, nullptr);
  std::size_t defaultIndex = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex >= buttons.size()) defaultIndex = 0;
  HWND defaultButton = nullptr;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    DWORD kind = i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    HWND button = CreateWindowExA(
        0, "Button", buttons[i].second,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind | (i == 0 ? WS_GROUP : 0),
        20 + 90 * static_cast<int>(i), 80, 80, 24, window,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(buttons[i].first)), nullptr, nullptr);
    if (i == defaultIndex) defaultButton = button;
  }
  info.savedFocus = defaultButton;  // the box opens with the focus on its default button
  return window;
}

// A scripted answer is the user's click on that button as soon as the box is up.
void ClickScriptedAnswer(HWND window) {
  if (B().scriptedAnswers.empty()) return;
  int answer = B().scriptedAnswers.front();
  B().scriptedAnswers.pop_front();
  HWND button = GetDlgItem(window, answer);
  if (button == nullptr || answer == BoxTextId) {
    Fail("a scripted answer " + std::to_string(answer) + " has no button in this box");
    return;
  }
  QueueInput(MSG{button, WM_LBUTTONDOWN, 0, 0, 0, {0, 0}}, HeldKeys());
  QueueInput(MSG{button, WM_LBUTTONUP, 0, 0, 0, {0, 0}}, HeldKeys());
}

}  // namespace

namespace winsim {

const OpenBox* BoxOf(HWND window) {
  if (!IsWindow(window)) return nullptr;
  for (auto& process : Processes()) {
    for (const OpenBox* box : process->openBoxes) {
      if (box->window == window) return box;
    }
  }
  return nullptr;
}

const std::vector<Box>& BoxesShown() { return B().boxes; }
const std::vector<UINT>& Beeps() { return B().beeps; }

void ScriptAnswers(const std::vector<int>& buttons) {
  for (int button : buttons) B().scriptedAnswers.push_back(button);
}

// An answered box whose loop still waits for a loop opened inside it is hidden: no longer open
// on screen.
const OpenBox* FrontBox() {
  for (HWND window : ZOrder()) {
    const OpenBox* box = BoxOf(window);
    if (box != nullptr && IsWindowVisible(window)) return box;
  }
  return nullptr;
}

std::vector<Box> OpenBoxesFrontFirst() {
  std::vector<Box> open;
  for (HWND window : ZOrder()) {
    const OpenBox* box = BoxOf(window);
    if (box != nullptr && IsWindowVisible(window)) open.push_back(box->box);
  }
  return open;
}

}  // namespace winsim

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  Log("MessageBoxA", {text != nullptr ? text : "", CaptionText(caption), Hex(style)});
  BoxesState& p = B();
  Box box{text != nullptr ? text : "",
          caption != nullptr ? std::optional<std::string>(caption) : std::nullopt, style, owner,
          nullptr};
  DWORD error = 0;
  if (TakeFault("MessageBoxA", box.text, ERROR_NOT_ENOUGH_MEMORY, &error)) return 0;
  ProcessState* process = CurrentProcess();
  if (process == nullptr) {  // no user on the test thread: the box is taken as read
    p.boxes.push_back(box);
    return IDOK;
  }
  QuietCalls quiet;
  HWND ownerTop = TopLevelOf(owner);
  HWND window = MakeBoxWindow(ownerTop, box, style);
  box.window = window;
  p.boxes.push_back(box);
  if (window == nullptr) return 0;
  OpenBox open{box, window};
  process->openBoxes.push_back(&open);
  // Shown before its owner is disabled, so that the owner, deactivated, keeps its focus.
  ShowWindow(window, SW_SHOWNORMAL);
  if (ownerTop != nullptr && IsWindowEnabled(ownerTop)) {
    open.disabledOwner = ownerTop;
    EnableWindow(ownerTop, FALSE);
  }
  ClickScriptedAnswer(window);
  ModalFrame frame;
  frame.kind = ModalFrame::Box;
  frame.window = window;
  bool normalEnd = RunModalLoop(frame, [window](MSG& message) {
    return IsWindow(window) && IsDialogMessageA(window, &message);
  });
  // A quit ends the box with IDOK and leaves its owner disabled (see the modal loop).
  if (normalEnd && open.disabledOwner != nullptr) EnableWindow(open.disabledOwner, TRUE);
  std::erase(process->openBoxes, &open);
  DestroyWindow(window);
  return static_cast<int>(frame.result);
}

BOOL WINAPI MessageBeep(UINT type) {
  Log("MessageBeep", {Hex(type)});
  B().beeps.push_back(type);
  return TRUE;
}

}  // extern "C"
