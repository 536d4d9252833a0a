// The system's single-selection list box (class ListBox) as Windows 98 shows it: entries with an
// item value each, the selection by click, double click and arrow keys, LBN_SELCHANGE and
// LBN_DBLCLK to the parent with LBS_NOTIFY. Entries are a fixed 13 pixels high (MS Sans Serif 8
// at 96 dots per inch). The test-facing side: the entries and selection a user sees, and the
// user's click or double click on an entry.
#include <algorithm>
#include <map>

#include "kernel.h"
#include "paint.h"
#include "programs.h"
#include "user_queue.h"
#include "user_windows.h"
#include "winsim/desktop.h"

namespace winsim {

namespace {

constexpr int ItemHeight = 13;

struct ListEntry {
  std::string text;
  LPARAM data = 0;
};

struct ListBoxData {
  std::vector<ListEntry> entries;
  int selected = -1;
  int top = 0;
};

// By window handle; an entry is made anew when a list box is created and dropped when it is
// destroyed, so a later session's window with the same handle starts empty.
std::map<HWND, ListBoxData>& Lists() {
  static std::map<HWND, ListBoxData> lists;
  return lists;
}

ListBoxData* ListOf(HWND handle) {
  auto found = Lists().find(handle);
  return found == Lists().end() ? nullptr : &found->second;
}

void NotifyParent(Window* self, UINT code) {
  if (self->parent == nullptr || (self->style & LBS_NOTIFY) == 0) return;
  Send(self->parent, WM_COMMAND, MAKEWPARAM(self->id, code), reinterpret_cast<LPARAM>(self->handle));
}

bool ValidIndex(const ListBoxData& list, WPARAM index) {
  return index < list.entries.size();
}

int VisibleRows(const Window* self) { return std::max(1, self->height / ItemHeight); }

void ScrollTo(Window* self, ListBoxData& list, int index) {
  if (index < list.top) list.top = index;
  if (index >= list.top + VisibleRows(self)) list.top = index - VisibleRows(self) + 1;
}

// The user moves the selection: it changes, the parent is told.
void Select(Window* self, ListBoxData& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.entries.size())) return;
  bool changed = list.selected != index;
  list.selected = index;
  ScrollTo(self, list, index);
  if (changed) NotifyParent(self, LBN_SELCHANGE);
}

int EntryAt(const ListBoxData& list, LPARAM point) {
  int y = static_cast<short>(HIWORD(static_cast<DWORD>(point)));
  int index = list.top + y / ItemHeight;
  return y >= 0 && index < static_cast<int>(list.entries.size()) ? index : -1;
}

LRESULT InsertEntry(Window* self, ListBoxData& list, WPARAM at, LPARAM text) {
  ListEntry entry{text != 0 ? reinterpret_cast<const char*>(text) : "", 0};
  std::size_t index = list.entries.size();
  if (self->style & LBS_SORT) {
    auto later = std::find_if(list.entries.begin(), list.entries.end(), [&](const ListEntry& e) {
      return Upper(e.text) > Upper(entry.text);
    });
    index = static_cast<std::size_t>(later - list.entries.begin());
  } else if (at != static_cast<WPARAM>(-1)) {
    if (at > list.entries.size()) return LB_ERR;
    index = at;
  }
  list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(index), entry);
  if (list.selected >= static_cast<int>(index)) ++list.selected;
  return static_cast<LRESULT>(index);
}

LRESULT ListMessage(Window* self, ListBoxData& list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING: return InsertEntry(self, list, static_cast<WPARAM>(-1), lParam);
    case LB_INSERTSTRING: return InsertEntry(self, list, wParam, lParam);
    case LB_DELETESTRING: {
      if (!ValidIndex(list, wParam)) return LB_ERR;
      list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(wParam));
      if (list.selected == static_cast<int>(wParam)) list.selected = -1;
      if (list.selected > static_cast<int>(wParam)) --list.selected;
      return static_cast<LRESULT>(list.entries.size());
    }
    case LB_RESETCONTENT:
      list = ListBoxData{};
      return 0;
    case LB_SETCURSEL:
      // -1 removes the selection and, as documented, still answers LB_ERR.
      if (!ValidIndex(list, wParam)) {
        list.selected = -1;
        return LB_ERR;
      }
      list.selected = static_cast<int>(wParam);
      ScrollTo(self, list, list.selected);
      return list.selected;
    case LB_GETCURSEL: return list.selected >= 0 ? list.selected : LB_ERR;
    case LB_GETCOUNT: return static_cast<LRESULT>(list.entries.size());
    case LB_GETTEXTLEN:
      return ValidIndex(list, wParam) ? static_cast<LRESULT>(list.entries[wParam].text.size()) : LB_ERR;
    case LB_GETTEXT: {
      if (!ValidIndex(list, wParam) || lParam == 0) return LB_ERR;
      const std::string& text = list.entries[wParam].text;
      std::copy(text.begin(), text.end(), reinterpret_cast<char*>(lParam));
      reinterpret_cast<char*>(lParam)[text.size()] = '\0';  // the caller's buffer holds the length
      return static_cast<LRESULT>(text.size());
    }
    case LB_GETITEMDATA: return ValidIndex(list, wParam) ? list.entries[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!ValidIndex(list, wParam)) return LB_ERR;
      list.entries[wParam].data = lParam;
      return LB_OKAY;
    case LB_GETTOPINDEX: return list.top;
    case LB_SETTOPINDEX:
      if (!ValidIndex(list, wParam)) return LB_ERR;
      list.top = static_cast<int>(wParam);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return ItemHeight;
    case LB_GETITEMRECT: {
      if (!ValidIndex(list, wParam) || lParam == 0) return LB_ERR;
      int row = static_cast<int>(wParam) - list.top;
      *reinterpret_cast<RECT*>(lParam) = RECT{0, row * ItemHeight, self->width, (row + 1) * ItemHeight};
      return LB_OKAY;
    }
    default: return DefWindowProcA(self->handle, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ListBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = FindWindowObject(handle);
  if (self == nullptr) return 0;
  if (message == WM_CREATE) {
    Lists()[handle] = ListBoxData{};
    return 0;
  }
  if (message == WM_NCDESTROY) {
    Lists().erase(handle);
    return DefWindowProcA(handle, message, wParam, lParam);
  }
  ListBoxData* list = ListOf(handle);
  if (list == nullptr) return DefWindowProcA(handle, message, wParam, lParam);
  LRESULT font = 0;
  if (ControlFont(handle, message, wParam, lParam, &font)) return font;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      SetFocus(handle);
      Select(self, *list, EntryAt(*list, lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      Select(self, *list, EntryAt(*list, lParam));
      NotifyParent(self, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      int last = static_cast<int>(list->entries.size()) - 1;
      int at = list->selected;
      switch (wParam) {
        case VK_DOWN: Select(self, *list, at < 0 ? 0 : std::min(at + 1, last)); break;
        case VK_UP: Select(self, *list, at < 0 ? 0 : std::max(at - 1, 0)); break;
        case VK_HOME: Select(self, *list, 0); break;
        case VK_END: Select(self, *list, last); break;
        default: break;
      }
      return 0;
    }
    default:
      return ListMessage(self, *list, message, wParam, lParam);
  }
}

namespace {

// The list box `id` of `window`, or null after failing the test.
Window* ListBoxIn(HWND window, int id, const char* what) {
  HWND control = FindWindowObject(window) != nullptr ? GetDlgItem(window, id) : nullptr;
  Window* list = FindWindowObject(control);
  if (list == nullptr || ListOf(control) == nullptr) {
    Fail(std::string(what) + ": the window has no list box " + std::to_string(id));
    return nullptr;
  }
  return list;
}

// The user clicks the entry with that text (scrolling it into view first); `twice`: a double click.
void ClickEntry(HWND window, int id, const std::string& item, bool twice) {
  Window* list = ListBoxIn(window, id, "the user chooses from a list");
  if (list == nullptr) return;
  if (!IsReachable(list->handle)) {
    Fail("the user cannot reach the list box " + std::to_string(id) + " to choose \"" + item + "\"");
    return;
  }
  ListBoxData& data = *ListOf(list->handle);
  auto found = std::find_if(data.entries.begin(), data.entries.end(),
                            [&](const ListEntry& entry) { return entry.text == item; });
  if (found == data.entries.end()) {
    Fail("the list box " + std::to_string(id) + " has no entry \"" + item + "\"");
    return;
  }
  int index = static_cast<int>(found - data.entries.begin());
  ScrollTo(list, data, index);
  LPARAM point = MAKELPARAM(4, (index - data.top) * ItemHeight + ItemHeight / 2);
  QueueInput(MSG{list->handle, WM_LBUTTONDOWN, MK_LBUTTON, point, 0, {0, 0}}, HeldKeys());
  QueueInput(MSG{list->handle, WM_LBUTTONUP, 0, point, 0, {0, 0}}, HeldKeys());
  if (twice) {
    QueueInput(MSG{list->handle, WM_LBUTTONDBLCLK, MK_LBUTTON, point, 0, {0, 0}}, HeldKeys());
    QueueInput(MSG{list->handle, WM_LBUTTONUP, 0, point, 0, {0, 0}}, HeldKeys());
  }
  SettleAll();
}

}  // namespace

// ---- Test-facing ----

void User::choose(HWND window, int id, const std::string& item) { ClickEntry(window, id, item, false); }

void User::doubleChoose(HWND window, int id, const std::string& item) {
  ClickEntry(window, id, item, true);
}

std::vector<std::string> Dialogs::items(HWND dialog, int id) const {
  std::vector<std::string> texts;
  if (Window* list = ListBoxIn(dialog, id, "the entries of a list")) {
    for (const ListEntry& entry : ListOf(list->handle)->entries) texts.push_back(entry.text);
  }
  return texts;
}

int Dialogs::selection(HWND dialog, int id) const {
  Window* list = ListBoxIn(dialog, id, "the selection of a list");
  return list != nullptr ? ListOf(list->handle)->selected : -1;
}

}  // namespace winsim
