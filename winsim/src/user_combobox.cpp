// The system's combo box (class ComboBox) of the drop-down list kind, as far as its closed field
// goes: entries, the selected one shown as the control's text, the arrow keys moving the selection
// with CBN_SELCHANGE to the parent. The list it drops down is not drawn.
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
};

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

// The user moves the selection: it changes, the parent is told.
void Select(Window* self, ComboBoxData& combo, int index) {
  if (index < 0 || index >= static_cast<int>(combo.entries.size()) || index == combo.selected) {
    return;
  }
  combo.selected = index;
  ShowSelected(self, combo);
  if (self->parent != nullptr) {
    Send(self->parent, WM_COMMAND, MAKEWPARAM(self->id, CBN_SELCHANGE),
         reinterpret_cast<LPARAM>(self->handle));
  }
}

LRESULT ComboMessage(Window* self, ComboBoxData& combo, UINT message, WPARAM wParam,
                     LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING:
      combo.entries.emplace_back(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
      return static_cast<LRESULT>(combo.entries.size() - 1);
    case CB_RESETCONTENT:
      combo = ComboBoxData{};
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
    case WM_SETTEXT: return CB_ERR;  // a drop-down list shows only its entries
    default: return DefWindowProcA(self->handle, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ComboBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = FindWindowObject(handle);
  if (self == nullptr) return 0;
  if (message == WM_CREATE) {
    Combos()[handle] = ComboBoxData{};
    self->title.clear();  // the window's text is its selection: none yet
    return 0;
  }
  if (message == WM_NCDESTROY) {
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
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: SetFocus(handle); return 0;
    case WM_KEYDOWN: {
      int last = static_cast<int>(combo.entries.size()) - 1;
      int at = combo.selected;
      switch (wParam) {
        case VK_DOWN: Select(self, combo, at < 0 ? 0 : std::min(at + 1, last)); break;
        case VK_UP: Select(self, combo, at < 0 ? 0 : std::max(at - 1, 0)); break;
        case VK_HOME: Select(self, combo, 0); break;
        case VK_END: Select(self, combo, last); break;
        default: break;
      }
      return 0;
    }
    default: return ComboMessage(self, combo, message, wParam, lParam);
  }
}

}  // namespace winsim
