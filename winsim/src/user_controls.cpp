// The system's controls: push, default push, check box, radio button and group box (class
// Button), single- and multi-line edits (Edit), and static texts (Static), with the behaviour
// the user sees on Windows 98: clicks, keys, check states, radio groups, case and length rules.
#include <algorithm>
#include <cstring>

#include "baton.h"
#include "kernel.h"
#include "paint.h"
#include "user_controls.h"
#include "user_dialogs.h"
#include "user_windows.h"

namespace winsim {

LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // user_listbox.cpp
LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // user_combobox.cpp
LRESULT ComboListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // user_combobox.cpp

namespace {

constexpr std::size_t SingleLineMaximum = 0x7FFE;  // EM_LIMITTEXT 0 on Windows 95/98
constexpr std::size_t MultiLineMaximum = 0xFFFF;

void Notify(Window* control, UINT code) {
  if (control->parent == nullptr) return;
  Send(control->parent, WM_COMMAND, MAKEWPARAM(control->id, code),
       reinterpret_cast<LPARAM>(control->handle));
}

// ---- Buttons ----

UINT ButtonType(const Window* button) { return button->style & BS_TYPEMASK; }

bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsRadioType(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void SetCheck(Window* button, UINT state) {
  UINT type = ButtonType(button);
  if (!IsCheckType(type)) return;
  bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
  button->control.check = threeState ? std::min<UINT>(state, BST_INDETERMINATE)
                                     : (state != BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
  // The checked radio button of a group is the one that Tab stops at.
  if (IsRadioType(type)) {
    if (button->control.check == BST_CHECKED) {
      button->style |= WS_TABSTOP;
    } else {
      button->style &= ~static_cast<DWORD>(WS_TABSTOP);
    }
  }
}

void Click(Window* button) {
  HWND handle = button->handle;
  switch (ButtonType(button)) {
    case BS_AUTOCHECKBOX:
      SetCheck(button, button->control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      SetCheck(button, (button->control.check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(button, BST_CHECKED);
      for (HWND other : GroupOf(handle)) {
        Window* sibling = FindWindowObject(other);
        if (sibling != nullptr && other != handle && sibling->className == "Button" &&
            ButtonType(sibling) == BS_AUTORADIOBUTTON) {
          SetCheck(sibling, BST_UNCHECKED);
        }
      }
      break;
    default:
      break;
  }
  Notify(button, BN_CLICKED);
}

LRESULT ButtonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = FindWindowObject(handle);
  if (self == nullptr) return 0;
  UINT type = ButtonType(self);
  LRESULT font = 0;
  if (ControlFont(handle, message, wParam, lParam, &font)) return font;
  switch (message) {
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_NCHITTEST:
      return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(handle);
      self->control.pushed = true;
      return 0;
    case WM_LBUTTONUP:
      if (!self->control.pushed) return 0;
      self->control.pushed = false;
      Click(self);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) self->control.pushed = true;
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && self->control.pushed) {
        self->control.pushed = false;
        Click(self);
      }
      return 0;
    case WM_KILLFOCUS:
      self->control.pushed = false;
      return 0;
    case BM_GETCHECK:
      return IsCheckType(type) ? self->control.check : BST_UNCHECKED;
    case BM_SETCHECK:
      SetCheck(self, static_cast<UINT>(wParam));
      return 0;
    case BM_GETSTATE:
      return (IsCheckType(type) ? self->control.check : 0) |
             (self->control.pushed ? BST_PUSHED : 0) |
             (CurrentProcess() != nullptr && CurrentProcess()->focus == handle ? BST_FOCUS : 0);
    case BM_SETSTATE:
      self->control.pushed = wParam != 0;
      return 0;
    case BM_SETSTYLE:
      self->style = (self->style & ~static_cast<DWORD>(0xFFFF)) | static_cast<DWORD>(wParam & 0xFFFF);
      return 0;
    case BM_CLICK:
      Send(handle, WM_LBUTTONDOWN, 0, 0);
      Send(handle, WM_LBUTTONUP, 0, 0);
      return 0;
    default:
      return DefWindowProcA(handle, message, wParam, lParam);
  }
}

// ---- Edits ----

bool IsMultiLine(const Window* edit) { return (edit->style & ES_MULTILINE) != 0; }

std::string CaseOf(const Window* edit, std::string text) {
  for (char& ch : text) {
    char one[2] = {ch, '\0'};
    if (edit->style & ES_UPPERCASE) CharUpperA(one);
    if (edit->style & ES_LOWERCASE) CharLowerA(one);
    ch = one[0];
  }
  return text;
}

void Select(Window* edit, std::size_t start, std::size_t end) {
  std::size_t size = edit->title.size();
  start = std::min(start, size);
  end = std::min(end, size);
  if (start > end) std::swap(start, end);
  edit->control.selStart = start;
  edit->control.selEnd = end;
  edit->control.anchor = start;
}

// How wide a text the edit shows: its width less the sunken edge of a bordered edit in a dialog
// (two pixels a side) and the pixel the text keeps off each edge.
int FormatWidth(const Window* edit) {
  bool edged = (edit->style & WS_BORDER) != 0 || (edit->exStyle & WS_EX_CLIENTEDGE) != 0;
  return edit->width - (edged ? 4 : 0) - 2;
}

// A single-line edit without ES_AUTOHSCROLL does not scroll: it takes typing only while the
// whole text still fits its width.
bool FitsTyped(const Window* edit, const std::string& content) {
  if (IsMultiLine(edit) || (edit->style & ES_AUTOHSCROLL) != 0) return true;
  return TextWidthInFont(edit->handle, content) <= FormatWidth(edit);
}

// Puts `text` in place of the selection; typed text stops at the limit, and at the edit's width
// when it does not scroll (the rest is refused). Returns whether anything changed.
bool ReplaceSelection(Window* edit, std::string text, bool byTyping) {
  ControlData& data = edit->control;
  std::string& content = edit->title;
  std::size_t kept = content.size() - (data.selEnd - data.selStart);
  text = CaseOf(edit, text);
  if (kept + text.size() > data.limit) {
    text.resize(data.limit > kept ? data.limit - kept : 0);
    if (byTyping && text.empty()) {
      Notify(edit, EN_MAXTEXT);
      return false;
    }
  }
  if (byTyping && !text.empty()) {
    std::string after = content;
    after.replace(data.selStart, data.selEnd - data.selStart, text);
    if (!FitsTyped(edit, after)) {
      Notify(edit, EN_MAXTEXT);
      return false;
    }
  }
  if (text.empty() && data.selStart == data.selEnd) return false;
  content.replace(data.selStart, data.selEnd - data.selStart, text);
  std::size_t caret = data.selStart + text.size();
  data.selStart = data.selEnd = data.anchor = caret;
  data.modified = true;
  return true;
}

void Changed(Window* edit) {
  Notify(edit, EN_UPDATE);
  Notify(edit, EN_CHANGE);
}

void TypeCharacter(Window* edit, unsigned char ch) {
  ControlData& data = edit->control;
  if (edit->style & ES_READONLY) return;
  bool changed = false;
  if (ch == '\b') {
    if (data.selStart == data.selEnd && data.selStart > 0) {
      std::size_t back = data.selStart >= 2 && edit->title.compare(data.selStart - 2, 2, "\r\n") == 0 ? 2 : 1;
      data.selStart -= back;
    }
    changed = ReplaceSelection(edit, "", true);
  } else if (ch == '\r' || ch == '\n') {
    // A new line in a multi-line edit; a single-line edit takes none.
    if (IsMultiLine(edit)) changed = ReplaceSelection(edit, "\r\n", true);
  } else if (ch >= 0x20 && ch != 0x7F) {
    changed = ReplaceSelection(edit, std::string(1, static_cast<char>(ch)), true);
  }
  if (changed) Changed(edit);
}

void MoveCaret(Window* edit, std::size_t to, bool extend) {
  ControlData& data = edit->control;
  to = std::min(to, edit->title.size());
  if (!extend) {
    data.selStart = data.selEnd = data.anchor = to;
    return;
  }
  data.selStart = std::min(data.anchor, to);
  data.selEnd = std::max(data.anchor, to);
}

void PressKey(Window* edit, WPARAM key) {
  ControlData& data = edit->control;
  bool extend = GetKeyState(VK_SHIFT) < 0;
  std::size_t caret = data.selStart == data.anchor ? data.selEnd : data.selStart;
  switch (key) {
    case VK_LEFT: MoveCaret(edit, caret > 0 ? caret - 1 : 0, extend); break;
    case VK_RIGHT: MoveCaret(edit, caret + 1, extend); break;
    case VK_HOME: MoveCaret(edit, 0, extend); break;
    case VK_END: MoveCaret(edit, edit->title.size(), extend); break;
    case VK_DELETE:
      if (edit->style & ES_READONLY) return;
      if (data.selStart == data.selEnd) data.selEnd = std::min(data.selEnd + 1, edit->title.size());
      if (ReplaceSelection(edit, "", true)) Changed(edit);
      break;
    default: break;
  }
}

LRESULT EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = FindWindowObject(handle);
  if (self == nullptr) return 0;
  ControlData& data = self->control;
  LRESULT font = 0;
  if (ControlFont(handle, message, wParam, lParam, &font)) return font;
  switch (message) {
    case WM_NCCREATE:
      self->title = CaseOf(self, self->title);
      return TRUE;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // In a dialog, Enter in a multi-line edit is the edit's only with ES_WANTRETURN or with
      // Ctrl held; otherwise it presses the default button.
      const MSG* pending = reinterpret_cast<const MSG*>(lParam);
      if (IsMultiLine(self) && pending != nullptr && pending->message == WM_KEYDOWN &&
          pending->wParam == VK_RETURN &&
          ((self->style & ES_WANTRETURN) != 0 || GetKeyState(VK_CONTROL) < 0)) {
        code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_SETTEXT:
      self->title = CaseOf(self, reinterpret_cast<LPCSTR>(lParam) != nullptr
                                     ? reinterpret_cast<LPCSTR>(lParam) : "");
      Select(self, 0, 0);
      data.modified = false;
      // Windows tells the parent of a change by WM_SETTEXT only for single-line edits; the text
      // takes the edit's case (both as Wine shows: tests/wine/probes/modal-probe.cpp).
      if (!IsMultiLine(self)) Changed(self);
      return TRUE;
    case WM_CHAR:
      TypeCharacter(self, static_cast<unsigned char>(wParam));
      return 0;
    case WM_KEYDOWN:
      PressKey(self, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(handle);
      Select(self, self->title.size(), self->title.size());
      return 0;
    case WM_SETFOCUS:
      Notify(self, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Notify(self, EN_KILLFOCUS);
      return 0;
    case EM_GETSEL:
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(data.selStart);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(data.selEnd);
      return MAKELRESULT(data.selStart, data.selEnd);
    case EM_SETSEL: {
      auto start = static_cast<LONG>(wParam);
      auto end = static_cast<LONG>(lParam);
      if (start < 0) {
        Select(self, data.selEnd, data.selEnd);  // no selection, the caret stays
        return 0;
      }
      std::size_t size = self->title.size();
      Select(self, static_cast<std::size_t>(start), end < 0 ? size : static_cast<std::size_t>(end));
      return 0;
    }
    case EM_REPLACESEL:
      if (ReplaceSelection(self, lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "", false)) {
        Changed(self);
      }
      return 0;
    case EM_LIMITTEXT:
      data.limit = wParam != 0 ? static_cast<std::size_t>(wParam)
                               : (IsMultiLine(self) ? MultiLineMaximum : SingleLineMaximum);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(data.limit);
    case EM_SETREADONLY:
      if (wParam) {
        self->style |= ES_READONLY;
      } else {
        self->style &= ~static_cast<DWORD>(ES_READONLY);
      }
      return TRUE;
    case EM_GETMODIFY:
      return data.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      data.modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT: {
      // Lines end at CR LF; the edit wraps no text of its own (winsim has no font metrics).
      LRESULT lines = 1;
      for (std::size_t at = self->title.find("\r\n"); at != std::string::npos;
           at = self->title.find("\r\n", at + 2)) {
        ++lines;
      }
      return lines;
    }
    default:
      return DefWindowProcA(handle, message, wParam, lParam);
  }
}

// ---- Statics ----

LRESULT StaticProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = FindWindowObject(handle);
  if (self == nullptr) return 0;
  bool notifies = (self->style & SS_NOTIFY) != 0;
  LRESULT font = 0;
  if (ControlFont(handle, message, wParam, lParam, &font)) return font;
  switch (message) {
    case WM_PAINT:
      PaintStatic(handle);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY a click goes through to the window beneath.
      return notifies ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (notifies) Notify(self, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (notifies) Notify(self, STN_DBLCLK);
      return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
      LONG_PTR previous = self->words[STM_GETIMAGE];
      self->words[STM_GETIMAGE] = static_cast<LONG_PTR>(message == STM_SETICON ? wParam : lParam);
      return previous;
    }
    case STM_GETICON:
    case STM_GETIMAGE:
      return self->words[STM_GETIMAGE];
    default:
      return DefWindowProcA(handle, message, wParam, lParam);
  }
}

void AddSystemClass(ProcessState* process, const char* name, WNDPROC proc, HCURSOR cursor,
                    int windowExtra) {
  auto info = std::make_unique<ClassInfo>();
  info->wc.lpfnWndProc = proc;
  info->wc.hCursor = cursor;
  info->wc.cbWndExtra = windowExtra;
  info->wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  info->wc.lpszClassName = name;
  info->name = name;
  info->system = true;
  process->classes[Upper(name)] = std::move(info);
}

}  // namespace

void RegisterSystemClasses(ProcessState* process) {
  QuietCalls quiet;
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  AddSystemClass(process, "Button", ButtonProc, arrow, 0);
  AddSystemClass(process, "Edit", EditProc, LoadCursorA(nullptr, IDC_IBEAM), 0);
  AddSystemClass(process, "Static", StaticProc, arrow, 0);
  AddSystemClass(process, "ListBox", ListBoxProc, arrow, 0);
  AddSystemClass(process, "ComboBox", ComboBoxProc, arrow, 0);
  AddSystemClass(process, "ComboLBox", ComboListProc, arrow, 0);
  AddSystemClass(process, "#32770", DialogWindowProc, arrow, DLGWINDOWEXTRA);
  AddSystemClass(process, "#32768", MenuWindowProc, arrow, 0);
}

std::string WithoutMnemonics(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&&" stands for one ampersand
    plain += text[i];
  }
  return plain;
}

}  // namespace winsim
