// The test-facing side of list boxes: the entries and selection a user sees, and the user's click or
// double click on an entry.
#include <algorithm>

#include "baton.h"
#include "paint.h"
#include "user_listbox.h"
#include "user_queue.h"
#include "user_windows.h"
#include "winsim/desktop.h"

namespace winsim {

namespace {

// The list box `id` of `window`, or null after failing the test.
HWND ListBoxIn(HWND window, int id, const char* what) {
  HWND control = FindWindowObject(window) != nullptr ? GetDlgItem(window, id) : nullptr;
  if (control == nullptr || !ListBoxOf(control)) {
    Fail(std::string(what) + ": the window has no list box " + std::to_string(id));
    return nullptr;
  }
  return control;
}

// The user clicks the entry with that text (scrolling it into view first); `twice`: a double click.
void ClickEntry(HWND window, int id, const std::string& item, bool twice) {
  HWND list = ListBoxIn(window, id, "the user chooses from a list");
  if (list == nullptr) return;
  if (!IsReachable(list)) {
    Fail("the user cannot reach the list box " + std::to_string(id) + " to choose \"" + item + "\"");
    return;
  }
  std::vector<std::string> entries = ListBoxOf(list)->entries;
  auto found = std::find(entries.begin(), entries.end(), item);
  if (found == entries.end()) {
    Fail("the list box " + std::to_string(id) + " has no entry \"" + item + "\"");
    return;
  }
  int index = static_cast<int>(found - entries.begin());
  ScrollListBoxTo(list, index);
  int row = index - ListBoxOf(list)->top;
  LPARAM point = MAKELPARAM(4, row * ListBoxItemHeight + ListBoxItemHeight / 2);
  QueueInput(MSG{list, WM_LBUTTONDOWN, MK_LBUTTON, point, 0, {0, 0}}, HeldKeys());
  QueueInput(MSG{list, WM_LBUTTONUP, 0, point, 0, {0, 0}}, HeldKeys());
  if (twice) {
    QueueInput(MSG{list, WM_LBUTTONDBLCLK, MK_LBUTTON, point, 0, {0, 0}}, HeldKeys());
    QueueInput(MSG{list, WM_LBUTTONUP, 0, point, 0, {0, 0}}, HeldKeys());
  }
  SettleAll();
}

}  // namespace

void User::choose(HWND window, int id, const std::string& item) { ClickEntry(window, id, item, false); }

void User::doubleChoose(HWND window, int id, const std::string& item) {
  ClickEntry(window, id, item, true);
}

std::vector<std::string> Dialogs::items(HWND dialog, int id) const {
  HWND list = ListBoxIn(dialog, id, "the entries of a list");
  return list != nullptr ? ListBoxOf(list)->entries : std::vector<std::string>{};
}

std::optional<int> Dialogs::horizontalScroll(HWND dialog, int id) const {
  HWND list = ListBoxIn(dialog, id, "the horizontal scroll bar of a list");
  if (list == nullptr) return std::nullopt;
  ListBoxView view = *ListBoxOf(list);
  if (!view.horizontalBar) return std::nullopt;
  return view.horizontalExtent;
}

int Dialogs::textWidth(HWND dialog, int id, const std::string& text) const {
  HWND control = FindWindowObject(dialog) != nullptr ? GetDlgItem(dialog, id) : nullptr;
  if (control == nullptr) {
    Fail("the width of a text: the window has no control " + std::to_string(id));
    return 0;
  }
  return TextWidthInFont(control, text);
}

int Dialogs::selection(HWND dialog, int id) const {
  HWND list = ListBoxIn(dialog, id, "the selection of a list");
  return list != nullptr ? ListBoxOf(list)->selected : -1;
}

}  // namespace winsim
