// The system's combo box (class ComboBox) of the drop-down list kind: entries, the selected one
// shown as the control's text, the arrow keys moving the selection with CBN_SELCHANGE to the
// parent. A click on it, F4 or Alt+Down drops its list (CBN_DROPDOWN): a top-level window of
// class ComboLBox below it, in front, that does not take the activation. While the list is down
// the combo box has the mouse: a click on an entry selects it and closes the list, a click
// anywhere else (another control, the combo box itself, a caption's close box) only closes it, and
// goes no further. Esc and Enter close it in place of the dialog's Cancel and default button, F4
// and Alt+Down close it again, and so does the focus leaving the combo box (CBN_CLOSEUP each time).
#include <algorithm>
#include <map>
#include <vector>

#include "kernel.h"
#include "paint.h"
#include "user_windows.h"

namespace winsim {

namespace {

struct ComboBoxData {
  std::vector<std::string> entries;
  int selected = -1;
  HWND list = nullptr;  // the dropped list, while it is down
};

// The dropped list's entries are as high as a list box's (13 pixels), a list of at most eight
// rows below the combo box, with its border.
constexpr int ListRowHeight = 13;
constexpr int ListRows = 8;

// By window handle, made when the combo box is created and dropped when it is destroyed.
std::map<HWND, ComboBoxData>& Combos() {
  static std::map<HWND, ComboBoxData> combos;
  return combos;
}

bool ValidIndex(const ComboBoxData& combo, WPARAM index) { return index < combo.entries.size(); }

// The closed field shows the selected entry, or nothing.
void ShowSelected(Window* self, const ComboBoxData& combo) {
  self->title = combo.selected >= 0 ? combo.entries[static_cast<std::size_t>(combo.selected)] : "";
}

// The parent is told what the user did.
void Notify(Window* self, WORD code) {
  if (self->parent != nullptr) {
    Send(self->parent, WM_COMMAND, MAKEWPARAM(self->id, code), reinterpret_cast<LPARAM>(self->handle));
  }
}

// The user moves the selection: it changes, the parent is told.
void Select(Window* self, ComboBoxData& combo, int index) {
  if (index < 0 || index >= static_cast<int>(combo.entries.size()) || index == combo.selected) {
    return;
  }
  combo.selected = index;
  ShowSelected(self, combo);
  Notify(self, CBN_SELCHANGE);
}

// The list drops below the combo box, as wide as it, and takes the mouse.
void DropList(Window* self, ComboBoxData& combo) {
  if (combo.list != nullptr) return;
  Notify(self, CBN_DROPDOWN);
  RECT field{};
  GetWindowRect(self->handle, &field);
  int rows = std::clamp(static_cast<int>(combo.entries.size()), 1, ListRows);
  combo.list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP | WS_BORDER,
                               field.left, field.bottom, field.right - field.left, rows * ListRowHeight + 2,
                               nullptr, nullptr, nullptr, nullptr);
  if (combo.list == nullptr) return;
  ShowWindow(combo.list, SW_SHOWNA);
  SetCapture(self->handle);
}

void CloseList(Window* self, ComboBoxData& combo) {
  if (combo.list == nullptr) return;
  HWND list = combo.list;
  combo.list = nullptr;
  if (GetCapture() == self->handle) ReleaseCapture();
  DestroyWindow(list);
  Notify(self, CBN_CLOSEUP);
}

void ToggleList(Window* self, ComboBoxData& combo) {
  if (combo.list != nullptr) {
    CloseList(self, combo);
  } else {
    DropList(self, combo);
  }
}

// A press while the list is down, wherever the pointer is: on an entry it picks that entry.
void PressWithListDown(Window* self, ComboBoxData& combo) {
  POINT at{};
  RECT area{};
  GetCursorPos(&at);
  GetWindowRect(combo.list, &area);
  bool inside = at.x >= area.left && at.x < area.right && at.y > area.top && at.y < area.bottom - 1;
  int row = inside ? (at.y - area.top - 1) / ListRowHeight : -1;
  if (row >= 0) Select(self, combo, row);
  CloseList(self, combo);
}

// The keys a dropped list takes from the dialog: Enter and Esc close it.
bool ListTakes(const ComboBoxData& combo, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  return combo.list != nullptr && message != nullptr && message->message == WM_KEYDOWN &&
         (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE);
}

LRESULT ComboMessage(Window* self, ComboBoxData& combo, UINT message, WPARAM wParam,
                     LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING:
      combo.entries.emplace_back(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
      return static_cast<LRESULT>(combo.entries.size() - 1);
    case CB_RESETCONTENT:
      combo.entries.clear();  // a dropped list stays down, empty
      combo.selected = -1;
      ShowSelected(self, combo);
      return CB_OKAY;
    case CB_GETCOUNT: return static_cast<LRESULT>(combo.entries.size());
    case CB_SETCURSEL:
      // -1, or an index past the end, clears the selection and answers CB_ERR.
      combo.selected = ValidIndex(combo, wParam) ? static_cast<int>(wParam) : -1;
      ShowSelected(self, combo);
      return combo.selected >= 0 ? combo.selected : CB_ERR;
    case CB_GETCURSEL: return combo.selected >= 0 ? combo.selected : CB_ERR;
    case CB_GETLBTEXTLEN:
      return ValidIndex(combo, wParam) ? static_cast<LRESULT>(combo.entries[wParam].size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!ValidIndex(combo, wParam) || lParam == 0) return CB_ERR;
      const std::string& text = combo.entries[wParam];
      std::copy(text.begin(), text.end(), reinterpret_cast<char*>(lParam));
      reinterpret_cast<char*>(lParam)[text.size()] = '\0';  // the caller's buffer holds the length
      return static_cast<LRESULT>(text.size());
    }
    case CB_SHOWDROPDOWN:
      if (wParam != FALSE) {
        DropList(self, combo);
      } else {
        CloseList(self, combo);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return combo.list != nullptr ? TRUE : FALSE;
    case WM_SETTEXT: return CB_ERR;  // a drop-down list shows only its entries
    default: return DefWindowProcA(self->handle, message, wParam, lParam);
  }
}

}  // namespace

// The dropped list draws its entries; the combo box it belongs to takes its clicks and keys.
LRESULT ComboListProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    BeginPaint(handle, &paint);
    EndPaint(handle, &paint);
    return 0;
  }
  return DefWindowProcA(handle, message, wParam, lParam);
}

LRESULT ComboBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = FindWindowObject(handle);
  if (self == nullptr) return 0;
  if (message == WM_CREATE) {
    Combos()[handle] = ComboBoxData{};
    self->title.clear();  // the window's text is its selection: none yet
    return 0;
  }
  if (message == WM_NCDESTROY) {
    auto dying = Combos().find(handle);
    if (dying != Combos().end() && dying->second.list != nullptr) {
      if (GetCapture() == handle) ReleaseCapture();
      DestroyWindow(dying->second.list);
    }
    Combos().erase(handle);
    return DefWindowProcA(handle, message, wParam, lParam);
  }
  auto found = Combos().find(handle);
  if (found == Combos().end()) return DefWindowProcA(handle, message, wParam, lParam);
  ComboBoxData& combo = found->second;
  LRESULT font = 0;
  if (ControlFont(handle, message, wParam, lParam, &font)) return font;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | (ListTakes(combo, lParam) ? DLGC_WANTMESSAGE : 0);
    case WM_LBUTTONDOWN:
      if (combo.list != nullptr) {
        PressWithListDown(self, combo);
        return 0;
      }
      SetFocus(handle);
      DropList(self, combo);
      return 0;
    case WM_KILLFOCUS: CloseList(self, combo); return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN || wParam == VK_UP) {
        ToggleList(self, combo);
        return 0;
      }
      return DefWindowProcA(handle, message, wParam, lParam);
    case WM_KEYDOWN: {
      int last = static_cast<int>(combo.entries.size()) - 1;
      int at = combo.selected;
      switch (wParam) {
        case VK_DOWN: Select(self, combo, at < 0 ? 0 : std::min(at + 1, last)); break;
        case VK_UP: Select(self, combo, at < 0 ? 0 : std::max(at - 1, 0)); break;
        case VK_HOME: Select(self, combo, 0); break;
        case VK_END: Select(self, combo, last); break;
        case VK_F4: ToggleList(self, combo); break;
        case VK_RETURN:
        case VK_ESCAPE: CloseList(self, combo); break;
        default: break;
      }
      return 0;
    }
    default: return ComboMessage(self, combo, message, wParam, lParam);
  }
}

}  // namespace winsim
