// The dialog manager: dialogs from the module's compiled templates, modal (in the one modal loop)
// and modeless, the dialog procedure's results, the keyboard of a dialog (Enter, Esc, Tab, the
// arrows), the default button, the initial focus, and the calls on a dialog's controls.
#include <algorithm>
#include <cstring>

#include <map>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "paint.h"
#include "sim.h"
#include "user_dialogs.h"
#include "user_resources.h"
#include "user_windows.h"

namespace winsim {

struct DialogsState {
  std::map<HWND, DialogInfo> dialogs;
};

namespace {

DialogsState& D() { return AreaOf(S().dialogs); }

constexpr int ScreenWidth = 640, ScreenHeight = 480;
constexpr int BaseUnitX = 6, BaseUnitY = 13;  // MS Sans Serif 8 on the standard display
constexpr int FrameSize = 3, CaptionSize = 18;

std::string ClassName(const res::ResName& name) {
  if (name.is_name) return name.name;
  switch (name.id) {
    case res::control_class::button: return "Button";
    case res::control_class::edit: return "Edit";
    case res::control_class::static_text: return "Static";
    case res::control_class::list_box: return "ListBox";
    case res::control_class::scroll_bar: return "ScrollBar";
    case res::control_class::combo_box: return "ComboBox";
    default: return "#" + std::to_string(name.id);
  }
}

DialogInfo* InfoOf(HWND dialog) {
  auto found = D().dialogs.find(dialog);
  if (found == D().dialogs.end() || FindWindowObject(dialog) == nullptr) return nullptr;
  return &found->second;
}

// The messages whose result the dialog procedure returns itself instead of in DWL_MSGRESULT.
bool ReturnsDirectly(UINT message) {
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == 0x0039 /* WM_COMPAREITEM */ || message == 0x002E /* WM_VKEYTOITEM */ ||
         message == 0x002F /* WM_CHARTOITEM */ || message == 0x0037 /* WM_QUERYDRAGICON */;
}

int DefaultButtonId(HWND dialog, const DialogInfo& info) {
  if (info.defaultId != 0) return info.defaultId;
  Window* window = FindWindowObject(dialog);
  if (window == nullptr) return 0;
  for (HWND child : window->children) {
    Window* control = FindWindowObject(child);
    if (control != nullptr && control->className == "Button" &&
        (control->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return control->id;
    }
  }
  return 0;
}

// Moves the focus to a control as the keyboard does: an edit's whole text is selected.
void FocusControl(HWND control) {
  SetFocus(control);
  if (Send(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) Send(control, EM_SETSEL, 0, -1);
}

bool IsPushButton(HWND control) {
  return (Send(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void SetButtonType(HWND button, DWORD type) {
  DWORD style = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & 0xFFFF;
  Send(button, BM_SETSTYLE, (style & ~static_cast<DWORD>(BS_TYPEMASK)) | type, TRUE);
}

// The default look follows the focus that the dialog's navigation moved: a push button with the
// focus shows itself the default, and a control that is not a push button gives the look back
// to the dialog's default button (DM_GETDEFID). Every other push button shows itself plain.
void ShowDefaultFor(HWND dialog, HWND focus) {
  HWND marked = focus;
  if (!IsPushButton(focus)) {
    LRESULT defId = Send(dialog, DM_GETDEFID, 0, 0);
    marked = HIWORD(defId) == DC_HASDEFID ? GetDlgItem(dialog, LOWORD(defId)) : nullptr;
  }
  Window* window = FindWindowObject(dialog);
  if (window == nullptr) return;
  for (HWND child : std::vector<HWND>(window->children)) {
    if (child != marked && (Send(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
      SetButtonType(child, BS_PUSHBUTTON);
    }
  }
  if (marked != nullptr && (Send(marked, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
    SetButtonType(marked, BS_DEFPUSHBUTTON);
  }
}

// Moves the focus as Tab, the arrows and WM_NEXTDLGCTL do. SetFocus alone, a click and the focus
// given back on activation leave the default look where it is.
void NavigateTo(HWND dialog, HWND control) {
  FocusControl(control);
  if (GetFocus() == control) ShowDefaultFor(dialog, control);
}

// The control that had the focus when the dialog was deactivated gets it back as SetFocus gives
// it: an edit keeps its caret and selection. Without one, the first tab stop gets the focus as the
// keyboard gives it.
void RestoreFocus(HWND dialog, DialogInfo& info) {
  HWND saved = info.savedFocus;
  info.savedFocus = nullptr;
  if (saved != nullptr && IsChildOrSelf(dialog, saved) && IsWindowEnabled(saved)) {
    SetFocus(saved);
    return;
  }
  if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE); first != nullptr) FocusControl(first);
}

// Enter: the push button with the focus while it has the default look (the dialog's navigation
// gave it both), else the dialog's default button (DM_GETDEFID, else OK).
void PressDefault(HWND dialog, HWND focus) {
  int id = 0;
  if (focus != nullptr && IsChildOrSelf(dialog, focus) && focus != dialog &&
      (Send(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
    id = GetDlgCtrlID(focus);
  } else {
    LRESULT defId = Send(dialog, DM_GETDEFID, 0, 0);
    id = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
  }
  HWND control = GetDlgItem(dialog, id);
  if (control != nullptr && !IsWindowEnabled(control)) return;  // a disabled default does nothing
  Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

char MnemonicOf(const Window& control) {
  if (control.className == "Static" && (control.style & SS_NOPREFIX)) return '\0';
  const std::string& text = control.title;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    char one[2] = {text[i + 1], '\0'};
    CharUpperA(one);
    return one[0];
  }
  return '\0';
}

// A mnemonic acts on its control: a push button is pressed, a check box or radio button is
// focused and clicked, and a label (a static or a group box) moves the focus to the next tab stop
// after it. Returns whether a control of the dialog has that mnemonic.
bool UseMnemonic(HWND dialog, char typed) {
  char one[2] = {typed, '\0'};
  CharUpperA(one);
  Window* window = FindWindowObject(dialog);
  if (window == nullptr || one[0] == '\0') return false;
  for (HWND child : window->children) {
    Window* control = FindWindowObject(child);
    if (control == nullptr || (control->style & WS_VISIBLE) == 0 ||
        (control->style & WS_DISABLED) || MnemonicOf(*control) != one[0]) {
      continue;
    }
    LRESULT code = Send(child, WM_GETDLGCODE, 0, 0);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      Send(dialog, WM_COMMAND, MAKEWPARAM(control->id, BN_CLICKED), reinterpret_cast<LPARAM>(child));
    } else if (code & DLGC_BUTTON) {
      FocusControl(child);
      Send(child, BM_CLICK, 0, 0);
    } else if (code & DLGC_STATIC) {
      if (HWND next = GetNextDlgTabItem(dialog, child, FALSE)) FocusControl(next);
    } else {
      FocusControl(child);
    }
    return true;
  }
  return false;
}

// Dialog units in pixels, as MapDialogRect converts them: MulDiv's rounding, half away from zero.
int Pixels(int units, int baseUnit, int perBase) {
  int scaled = units * baseUnit;
  return scaled >= 0 ? (scaled + perBase / 2) / perBase : -((-scaled + perBase / 2) / perBase);
}

void PlaceDialog(HWND handle, const res::DialogTemplate& layout) {
  Window* window = FindWindowObject(handle);
  int nonClient = 2 * FrameSize;
  window->width = Pixels(layout.cx, BaseUnitX, 4) + nonClient;
  window->height = Pixels(layout.cy, BaseUnitY, 8) + nonClient +
                   ((layout.style & WS_CAPTION) == WS_CAPTION ? CaptionSize : 0);
  if (layout.style & DS_CENTER) {
    window->x = (ScreenWidth - window->width) / 2;
    window->y = (ScreenHeight - window->height) / 2;
  } else {
    window->x = Pixels(layout.x, BaseUnitX, 4);
    window->y = Pixels(layout.y, BaseUnitY, 8);
  }
}

int TemplateIdOf(LPCSTR name) {
  return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(name)) : -1;
}

// Builds the dialog and its controls and runs WM_INITDIALOG; null (with the last error set) when
// the template is missing or malformed or a control cannot be made. A modal dialog comes with the
// frame of the loop that will run it, so that EndDialog during WM_INITDIALOG ends that loop.
HWND CreateFromTemplate(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                        LPARAM initParam, ModalFrame* frame) {
  std::optional<std::vector<std::uint8_t>> bytes =
      FindModuleResource(instance, res::ResType::Dialog, name);
  if (!bytes) {
    SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  res::Result<res::DialogTemplate> parsed = res::parse_dialog(*bytes);
  if (!parsed) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const res::DialogTemplate& layout = *parsed;
  std::string className = layout.window_class ? ClassName(*layout.window_class) : "#32770";
  DWORD exStyle = layout.ex_style | ((layout.style & DS_SYSMODAL) ? WS_EX_TOPMOST : 0);
  DWORD style = layout.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
  HWND dialog = CreateWindowExA(exStyle, className.c_str(), layout.title.c_str(), style, 0, 0, 0,
                                0, owner, nullptr, instance, nullptr);
  if (dialog == nullptr) return nullptr;
  PlaceDialog(dialog, layout);
  DialogInfo& info = D().dialogs[dialog];
  info.handle = dialog;
  info.templateId = TemplateIdOf(name);
  if (frame != nullptr) {
    frame->window = dialog;
    info.frame = frame;
  }
  if (layout.style & DS_SETFONT) {
    info.fontName = layout.font_name;
    info.fontPoints = layout.font_size;
  }
  for (const res::DialogItem& item : layout.items) {
    std::string text = item.text.is_name ? item.text.name : "";
    HWND control = CreateWindowExA(
        item.ex_style, ClassName(item.window_class).c_str(), text.c_str(), item.style | WS_CHILD,
        Pixels(item.x, BaseUnitX, 4), Pixels(item.y, BaseUnitY, 8), Pixels(item.cx, BaseUnitX, 4),
        Pixels(item.cy, BaseUnitY, 8), dialog,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)), instance, nullptr);
    if (control == nullptr && (layout.style & DS_NOFAILCREATE) == 0) {
      DestroyWindow(dialog);
      return nullptr;
    }
  }
  if (layout.style & DS_SETFONT) GiveDialogFont(dialog, layout.font_name, layout.font_size);
  // DM_GETDEFID answers with the template's default push button, whichever button shows the
  // default look later.
  info.defaultId = DefaultButtonId(dialog, info);
  SetWindowLongA(dialog, DWL_DLGPROC, 0);
  info.proc = proc;
  // TRUE from WM_INITDIALOG asks for the focus on the first tab stop. With FALSE the focus goes
  // there too when the dialog is shown, unless the procedure set it itself (measured under Wine,
  // see the modal loop).
  HWND firstTab = GetNextDlgTabItem(dialog, nullptr, FALSE);
  LRESULT wantsFocus = CallWindow(FindWindowObject(dialog), WM_INITDIALOG,
                                  reinterpret_cast<WPARAM>(firstTab), initParam);
  if (FindWindowObject(dialog) == nullptr) return nullptr;
  if (wantsFocus != 0 && firstTab != nullptr && IsWindow(firstTab)) FocusControl(firstTab);
  if (layout.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
  return FindWindowObject(dialog) != nullptr ? dialog : nullptr;
}

}  // namespace

bool IsDialog(HWND window) { return InfoOf(window) != nullptr; }

DialogInfo& AddDialog(HWND window) { return D().dialogs[window]; }

DialogInfo* DialogInfoOf(HWND window) { return InfoOf(window); }

std::vector<HWND> OpenDialogs() {
  std::vector<HWND> list;
  for (const auto& [handle, info] : D().dialogs) {
    if (IsDialog(handle) && info.proc != nullptr && !WindowRecord(handle)->owner->ended &&
        !info.box) {
      list.push_back(handle);
    }
  }
  return list;
}

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogInfo* info = InfoOf(dialog);
  DLGPROC procedure = info != nullptr ? info->proc : nullptr;
  INT_PTR handled = 0;
  if (procedure != nullptr) {
    ProgramCall program;
    handled = procedure(dialog, message, wParam, lParam);
  }
  info = InfoOf(dialog);
  if (message == WM_NCDESTROY) {
    D().dialogs.erase(dialog);
    return 0;
  }
  if (handled != 0) {
    return ReturnsDirectly(message) ? handled : GetWindowLongA(dialog, DWL_MSGRESULT);
  }
  if (info == nullptr) return DefWindowProcA(dialog, message, wParam, lParam);
  switch (message) {
    case WM_CLOSE: {
      // The close box is a click of Cancel, unless Cancel is there and disabled.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel != nullptr && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        RestoreFocus(dialog, *info);
      } else if (HWND focus = GetFocus(); focus != nullptr && IsChildOrSelf(dialog, focus)) {
        info->savedFocus = focus;
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(dialog, *info);
      return 0;
    case DM_GETDEFID: {
      int id = DefaultButtonId(dialog, *info);
      return id != 0 ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      info->defaultId = static_cast<int>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND next = lParam != 0 ? reinterpret_cast<HWND>(wParam)
                              : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (next != nullptr) NavigateTo(dialog, next);
      return 0;
    }
    default:
      // The WM_CTLCOLOR* messages too: the system's colours and brush.
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

}  // namespace winsim

using namespace winsim;

namespace {

std::string HandleText(HWND window) { return Hex(reinterpret_cast<std::uintptr_t>(window)); }

bool IsCandidate(HWND control, bool needTabStop) {
  Window* window = FindWindowObject(control);
  if (window == nullptr || (window->style & WS_VISIBLE) == 0 || (window->style & WS_DISABLED)) {
    return false;
  }
  return !needTabStop || (window->style & WS_TABSTOP) != 0;
}

HWND Cycle(const std::vector<HWND>& list, HWND from, bool previous, bool needTabStop) {
  if (list.empty()) return nullptr;
  auto at = std::find(list.begin(), list.end(), from);
  std::size_t size = list.size();
  std::size_t start = at == list.end() ? (previous ? 0 : size - 1)
                                       : static_cast<std::size_t>(at - list.begin());
  for (std::size_t step = 1; step <= size; ++step) {
    std::size_t index = previous ? (start + size - step) % size : (start + step) % size;
    if (IsCandidate(list[index], needTabStop)) return list[index];
  }
  return nullptr;
}

}  // namespace

extern "C" {

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                               LPARAM initParam) {
  Log("DialogBoxParamA", {DescribeResourceName(templateName), HandleText(owner)});
  DWORD error = 0;
  if (TakeFault("DialogBoxParamA", DescribeResourceName(templateName), ERROR_NOT_ENOUGH_MEMORY,
                &error)) {
    return -1;
  }
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return -1;
  if (owner != nullptr && FindWindowObject(owner) == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  QuietCalls quiet;
  HWND ownerTop = TopLevelOf(owner);
  ModalFrame frame;
  frame.kind = ModalFrame::Dialog;
  HWND dialog = CreateFromTemplate(instance, templateName, ownerTop, proc, initParam, &frame);
  if (dialog == nullptr) return -1;
  // The dialog is shown first, so that the owner, deactivated, keeps the control that had its
  // focus; then the owner is disabled and takes no input while its modal dialog runs.
  if (!frame.ended && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  DialogInfo* info = InfoOf(dialog);
  if (info != nullptr && ownerTop != nullptr && IsWindowEnabled(ownerTop) && !frame.ended) {
    info->disabledOwner = ownerTop;
    EnableWindow(ownerTop, FALSE);
  }
  RunModalLoop(frame, [dialog](MSG& message) {
    return IsDialog(dialog) && IsDialogMessageA(dialog, &message);
  });
  if (DialogInfo* still = InfoOf(dialog)) still->frame = nullptr;
  DestroyWindow(dialog);
  return frame.result;
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                               LPARAM initParam) {
  Log("CreateDialogParamA", {DescribeResourceName(templateName), HandleText(owner)});
  DWORD error = 0;
  if (TakeFault("CreateDialogParamA", DescribeResourceName(templateName),
                ERROR_NOT_ENOUGH_MEMORY, &error)) {
    return nullptr;
  }
  if (CurrentProcess() == nullptr) return nullptr;
  QuietCalls quiet;
  return CreateFromTemplate(instance, templateName, TopLevelOf(owner), proc, initParam, nullptr);
}

// Ends a modal dialog's loop with `result` (the owner is enabled again and the dialog hidden at
// once); a modeless dialog is only hidden.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  Log("EndDialog", {HandleText(dialog), std::to_string(result)});
  DialogInfo* info = InfoOf(dialog);
  if (info == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  QuietCalls quiet;
  if (info->frame != nullptr) {
    info->frame->ended = true;
    info->frame->result = result;
  }
  if (HWND owner = info->disabledOwner) {
    info->disabledOwner = nullptr;
    EnableWindow(owner, TRUE);
  }
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DialogWindowProc(dialog, message, wParam, lParam);
}

// The dialog's keyboard: Tab and Shift+Tab move through the tab stops, the arrows through the
// group (clicking an automatic radio button they reach), Enter presses the button with the focus
// or the default button, Esc is IDCANCEL, a mnemonic (Alt+letter, or the letter alone where the
// focused control takes no characters) acts on its control. Everything else for the dialog is
// translated and dispatched here.
BOOL WINAPI IsDialogMessageA(HWND dialog, MSG* message) {
  if (message == nullptr || !IsDialog(dialog) || !IsChildOrSelf(dialog, message->hwnd)) {
    return FALSE;
  }
  if (message->message == WM_KEYDOWN) {
    LRESULT code = Send(message->hwnd, WM_GETDLGCODE, message->wParam,
                        reinterpret_cast<LPARAM>(message));
    HWND focus = GetFocus();
    switch (message->wParam) {
      case VK_TAB:
        if ((code & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) == 0) {
          HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0);
          if (next != nullptr) NavigateTo(dialog, next);
          return TRUE;
        }
        break;
      case VK_RETURN:
        if ((code & DLGC_WANTMESSAGE) == 0) {
          PressDefault(dialog, focus);
          return TRUE;
        }
        break;
      case VK_ESCAPE:
        if ((code & DLGC_WANTMESSAGE) == 0) {
          Send(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
          return TRUE;
        }
        break;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
        if ((code & DLGC_WANTARROWS) == 0 && focus != nullptr && focus != dialog) {
          bool back = message->wParam == VK_LEFT || message->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, focus, back);
          if (next != nullptr && next != focus) {
            NavigateTo(dialog, next);
            Window* control = FindWindowObject(next);
            if (control != nullptr && control->className == "Button" &&
                (control->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
              Send(next, BM_CLICK, 0, 0);
            }
          }
          return TRUE;
        }
        break;
      default:
        break;
    }
  }
  if (message->message == WM_SYSCHAR ||
      (message->message == WM_CHAR && message->hwnd != nullptr &&
       (Send(message->hwnd, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message)) &
        DLGC_WANTCHARS) == 0)) {
    if (UseMnemonic(dialog, static_cast<char>(message->wParam & 0xFF))) return TRUE;
    if (message->message == WM_SYSCHAR) {
      MessageBeep(0);
      return TRUE;
    }
  }
  TranslateMessage(message);
  DispatchMessageA(message);
  return TRUE;
}

// Control ids are 16 bits on Windows 95/98: -1 finds a control of id 0xFFFF.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* window = FindWindowObject(dialog);
  if (window == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND child : window->children) {
    Window* control = FindWindowObject(child);
    if (control != nullptr && static_cast<WORD>(control->id) == static_cast<WORD>(id)) return child;
  }
  SetError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  Log("GetDlgItemTextA", {HandleText(dialog), std::to_string(id), std::to_string(size)});
  if (text == nullptr || size <= 0) return 0;
  text[0] = '\0';
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  return static_cast<UINT>(GetWindowTextA(control, text, size));
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  Log("SetDlgItemTextA", {HandleText(dialog), std::to_string(id), text != nullptr ? text : "(null)"});
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  return Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0;
}

// Leading blanks, an optional minus (when signed), decimal digits, and nothing after but blanks.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  char text[64];
  if (GetDlgItemTextA(dialog, id, text, sizeof text) == 0) return 0;
  const char* cursor = text;
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  bool negative = isSigned && *cursor == '-';
  if (negative || *cursor == '+') ++cursor;
  if (*cursor < '0' || *cursor > '9') return 0;
  unsigned long long value = 0;
  while (*cursor >= '0' && *cursor <= '9') {
    value = value * 10 + static_cast<unsigned>(*cursor++ - '0');
    if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  if (*cursor != '\0') return 0;
  if (isSigned && !negative && value > 0x7FFFFFFFull) return 0;
  if (translated != nullptr) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  wsprintfA(text, isSigned ? "%d" : "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  Log("CheckDlgButton", {HandleText(dialog), std::to_string(id), std::to_string(check)});
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  Send(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(Send(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  Log("CheckRadioButton", {HandleText(dialog), std::to_string(firstId), std::to_string(lastId),
                           std::to_string(checkId)});
  if (FindWindowObject(dialog) == nullptr) return FALSE;
  for (int id = firstId; id <= lastId; ++id) {
    if (HWND control = GetDlgItem(dialog, id)) {
      Send(control, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return TRUE;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? Send(control, message, wParam, lParam) : 0;
}

// The next (or previous) visible, enabled control with WS_TABSTOP, going round.
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* window = FindWindowObject(dialog);
  if (window == nullptr) return nullptr;
  return Cycle(window->children, control, previous != FALSE, true);
}

// The next (or previous) visible, enabled control of the control's group, going round.
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (FindWindowObject(dialog) == nullptr || FindWindowObject(control) == nullptr) return nullptr;
  HWND next = Cycle(GroupOf(control), control, previous != FALSE, false);
  return next != nullptr ? next : control;
}

}  // extern "C"
