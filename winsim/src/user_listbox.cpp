// The system's single-selection list box (class ListBox) as Windows 98 shows it: entries with an
// item value each, the selection by click, double click and arrow keys, LBN_SELCHANGE and
// LBN_DBLCLK to the parent with LBS_NOTIFY, and the width that its horizontal scroll bar scrolls
// over (LB_SETHORIZONTALEXTENT). Entries are a fixed 13 pixels high (MS Sans Serif 8 at 96 dots
// per inch).
#include <algorithm>
#include <map>

#include "user_listbox.h"

#include "kernel.h"
#include "paint.h"
#include "user_windows.h"

namespace winsim {

namespace {

struct ListEntry {
  std::string text;
  LPARAM data = 0;
};

struct ListBoxData {
  std::vector<ListEntry> entries;
  int selected = -1;
  int top = 0;
  int horizontalExtent = 0;  // pixels; 0 until the owner sets it
};

// By window handle; an entry is made anew when a list box is created and dropped when it is
// destroyed, so a later session's window with the same handle starts empty.
std::map<HWND, ListBoxData>& Lists() {
  static std::map<HWND, ListBoxData> lists;
  return lists;
}

// The pointer leads into the map itself. Adding or removing other list boxes leaves it valid, as
// std::map does not move its nodes, but it dangles once this handle's own entry is erased.
ListBoxData* ListOf(HWND handle) {
  auto found = Lists().find(handle);
  return found == Lists().end() ? nullptr : &found->second;
}

void NotifyParent(Window* self, UINT code) {
  if (self->parent == nullptr || (self->style & LBS_NOTIFY) == 0) return;
  Send(self->parent, WM_COMMAND, MAKEWPARAM(self->id, code), reinterpret_cast<LPARAM>(self->handle));
}

// WPARAM is unsigned, so an index of -1 arrives as a huge number and fails this one comparison
// too.
bool ValidIndex(const ListBoxData& list, WPARAM index) {
  return index < list.entries.size();
}

// At least one row, even for a box lower than an entry: with 0 rows ScrollTo would put `top` one
// past the wanted entry. A height of 60 gives 60 / 13 = 4 rows.
int VisibleRows(const Window* self) { return std::max(1, self->height / ListBoxItemHeight); }

// Moves `top` by the least that brings the entry into view. With 4 rows and `top` 0, index 6 gives
// `top` 3 (rows 3 to 6); index 1 after that gives `top` 1.
void ScrollTo(Window* self, ListBoxData& list, int index) {
  if (index < list.top) list.top = index;
  if (index >= list.top + VisibleRows(self)) list.top = index - VisibleRows(self) + 1;
}

// The user moves the selection: it changes, the parent is told.
void Select(Window* self, ListBoxData& list, int index) {
  // Callers pass -1 for a click below the last entry and for End in an empty list; both end here
  // with the selection kept.
  if (index < 0 || index >= static_cast<int>(list.entries.size())) return;
  bool changed = list.selected != index;
  list.selected = index;
  ScrollTo(self, list, index);
  // Sent last, so a parent that asks for LB_GETCURSEL while handling it gets the new index.
  // Choosing the selected entry again sends nothing.
  if (changed) NotifyParent(self, LBN_SELCHANGE);
}

int EntryAt(const ListBoxData& list, LPARAM point) {
  // The high word is signed: 0xFFFF is y = -1, a point above the box.
  int y = static_cast<short>(HIWORD(static_cast<DWORD>(point)));
  int index = list.top + y / ListBoxItemHeight;
  // The test of y is needed because division truncates toward zero: y = -5 would otherwise give
  // row 0 and hit the top entry. With `top` 2, y = 30 is row 2, so entry 4.
  return y >= 0 && index < static_cast<int>(list.entries.size()) ? index : -1;
}

LRESULT InsertEntry(Window* self, ListBoxData& list, WPARAM at, LPARAM text) {
  ListEntry entry{text != 0 ? reinterpret_cast<const char*>(text) : "", 0};
  std::size_t index = list.entries.size();
  if (self->style & LBS_SORT) {
    // The search stops at the first entry that is strictly greater, so a text equal to others goes
    // after them: "B" added to "A", "B", "C" gets index 2.
    auto later = std::find_if(list.entries.begin(), list.entries.end(), [&](const ListEntry& e) {
      return Upper(e.text) > Upper(entry.text);
    });
    index = static_cast<std::size_t>(later - list.entries.begin());
  } else if (at != static_cast<WPARAM>(-1)) {
    // An index equal to the count is allowed and appends.
    if (at > list.entries.size()) return LB_ERR;
    index = at;
  }
  list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(index), entry);
  // The selection follows its entry: with 2 selected, an insertion at 1 makes it 3. No selection
  // (-1) is below every index and stays.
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
    case LB_RESETCONTENT: {
      int extent = list.horizontalExtent;  // the entries go, the extent stays
      list = ListBoxData{};
      list.horizontalExtent = extent;
      return 0;
    }
    case LB_SETHORIZONTALEXTENT:
      list.horizontalExtent = static_cast<int>(wParam & 0xFFFF);
      return 0;
    case LB_GETHORIZONTALEXTENT: return list.horizontalExtent;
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
    case LB_GETITEMHEIGHT: return ListBoxItemHeight;
    case LB_GETITEMRECT: {
      if (!ValidIndex(list, wParam) || lParam == 0) return LB_ERR;
      int row = static_cast<int>(wParam) - list.top;
      *reinterpret_cast<RECT*>(lParam) = RECT{0, row * ListBoxItemHeight, self->width, (row + 1) * ListBoxItemHeight};
      return LB_OKAY;
    }
    default: return DefWindowProcA(self->handle, message, wParam, lParam);
  }
}

}  // namespace

// State lives from WM_CREATE to WM_NCDESTROY. Input messages are handled here and go through
// Select, which tells the parent; the rest fall to ListMessage.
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
  // Messages that come before WM_CREATE, such as WM_NCCREATE, find no list yet and get the default
  // handling.
  if (list == nullptr) return DefWindowProcA(handle, message, wParam, lParam);
  LRESULT font = 0;
  if (ControlFont(handle, message, wParam, lParam, &font)) return font;
  switch (message) {
    case WM_PAINT: {
      // Nothing is drawn here, but the BeginPaint and EndPaint pair validates the window; without
      // it WM_PAINT would keep coming.
      PAINTSTRUCT paint{};
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    // IsDialogMessageA asks for this: with DLGC_WANTARROWS it dispatches the arrows here instead
    // of moving through the group, and with DLGC_WANTCHARS it does not try a plain letter as a
    // mnemonic. Tab, Enter and Esc stay with the dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      SetFocus(handle);
      Select(self, *list, EntryAt(*list, lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      // The first click of the pair has normally selected the entry already, so this sends no
      // second LBN_SELCHANGE before LBN_DBLCLK.
      Select(self, *list, EntryAt(*list, lParam));
      NotifyParent(self, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      // -1 when the list is empty, which Select refuses. Without a selection both Up and Down
      // choose entry 0; at either end the index is held, so nothing changes and the parent hears
      // nothing.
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

std::optional<ListBoxView> ListBoxOf(HWND handle) {
  const ListBoxData* list = ListOf(handle);
  if (list == nullptr) return std::nullopt;
  ListBoxView view;
  for (const ListEntry& entry : list->entries) view.entries.push_back(entry.text);
  view.selected = list->selected;
  view.top = list->top;
  view.horizontalExtent = list->horizontalExtent;
  if (const Window* self = FindWindowObject(handle)) {
    // The client area: the window less its border and, when the entries do not all fit, the
    // vertical scroll bar. The horizontal bar shows only for an extent wider than that.
    int width = self->width - ((self->style & WS_BORDER) ? 2 * ListBoxBorder : 0);
    bool vertical = (self->style & WS_VSCROLL) &&
                    static_cast<int>(list->entries.size()) > VisibleRows(self);
    if (vertical) width -= ScrollBarWidth;
    view.clientWidth = width;
    view.horizontalBar = (self->style & WS_HSCROLL) && list->horizontalExtent > width;
  }
  return view;
}

// Scrolls only as far as needed to show the entry; the selection stays and the parent is not told.
void ScrollListBoxTo(HWND handle, int index) {
  Window* self = FindWindowObject(handle);
  ListBoxData* list = ListOf(handle);
  if (self != nullptr && list != nullptr) ScrollTo(self, *list, index);
}

}  // namespace winsim
