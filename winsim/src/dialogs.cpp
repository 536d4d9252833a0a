// Modeless dialogs from the module's compiled templates: the dialog window and its controls, the
// dialog procedure with the dialog manager's defaults, control texts, and the scripted user.
#include <algorithm>
#include <cstring>

#include "machine_state.h"

namespace winsim {

namespace {

// Builds modeless dialogs from templates and lets tests read and act on them. CreateDialogParamA
// finds the module's template, adds a window for the dialog and one for each item, registers a
// DialogState in M().dialogs and sends WM_INITDIALOG. DialogWindowProc then takes the dialog's
// messages until WM_NCDESTROY removes that state. Dialogs looks controls up through the state and
// sends a user's actions in from outside the program. Windows live apart in P().windows, so a
// dialog counts as open when both its state and its window are there.
constexpr UINT SysCommandClose = 0xF060;  // SC_CLOSE
// The low four bits of a WM_SYSCOMMAND wParam are the system's own and have to come off before
// comparing: 0xF062 still means close.
constexpr WPARAM SysCommandMask = 0xFFF0;
constexpr int ScreenWidth = 640, ScreenHeight = 480;
constexpr int BaseUnitX = 6, BaseUnitY = 13;  // MS Sans Serif 8 on the standard display
constexpr int FrameSize = 3, CaptionSize = 18;
constexpr DWORD CenterStyle = 0x0800;   // DS_CENTER
constexpr DWORD CaptionStyle = 0x00C00000;  // WS_CAPTION
constexpr DWORD TabStopStyle = 0x00010000;  // WS_TABSTOP
constexpr WORD NoControlId = 0xFFFF;

DialogState* FindDialog(HWND dialog) {
  auto found = M().dialogs.find(dialog);
  if (found == M().dialogs.end() || FindWindowObject(dialog) == nullptr) return nullptr;
  return &found->second;
}

// Destroyed controls are passed over and the first live one with the id wins. Controls without an
// id are stored as -1, so -1 finds the first of those.
HWND ControlOf(HWND dialog, int id) {
  DialogState* state = FindDialog(dialog);
  if (state == nullptr) return nullptr;
  for (const ControlState& control : state->controls) {
    if (control.id == id && FindWindowObject(control.handle) != nullptr) return control.handle;
  }
  return nullptr;
}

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

// The template a module carries: a program copy's compiled resources, or a probe's test-given ones.
std::optional<std::vector<std::uint8_t>> FindTemplate(HINSTANCE instance, LPCSTR name) {
  ProcessState* owner = nullptr;
  // There is no break: if several processes share the instance, the last in the list is taken.
  for (auto& process : P().processes) {
    if (process->instance == instance) owner = process.get();
  }
  if (owner == nullptr) return std::nullopt;
  res::ResName wanted = IS_INTRESOURCE(name)
                            ? res::ResName(static_cast<std::uint16_t>(
                                  reinterpret_cast<std::uintptr_t>(name)))
                            : res::ResName::from_loader_text(name);
  // A process with a module is answered from the compiled resources alone. A miss does not go on
  // to the probe templates, which are keyed by number and so cannot be found by name.
  if (owner->module != nullptr) {
    if (!P().resources) return std::nullopt;
    const res::Resource* found = P().resources->find(res::ResName(res::ResType::Dialog), wanted);
    if (found == nullptr) return std::nullopt;
    return found->data;
  }
  if (owner->probe && !wanted.is_name) {
    auto found = M().probeTemplates.find(wanted.id);
    if (found != M().probeTemplates.end()) return found->second;
  }
  return std::nullopt;
}

// Controls do nothing with messages; their texts are kept in the Window record, which the calls
// below read and write directly.
LRESULT ControlProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The dialog window's procedure: the dialog procedure first, the dialog manager where it returns 0.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = M().dialogs.find(dialog);
  if (found == M().dialogs.end()) return 0;
  DLGPROC procedure = found->second.proc;
  LRESULT result = procedure != nullptr ? procedure(dialog, message, wParam, lParam) : 0;
  // The dialog procedure has seen this last message while its controls still existed; now they are
  // marked destroyed and the state goes. The return has to come here, as found is no longer valid.
  if (message == WM_NCDESTROY) {
    // The controls go with their dialog.
    for (const ControlState& control : found->second.controls) {
      if (Window* window = FindWindowObject(control.handle)) window->destroyed = true;
    }
    M().dialogs.erase(found);
    return result;
  }
  // A result other than 0 means the dialog procedure dealt with the message; returning TRUE for
  // WM_CLOSE thus keeps Cancel from being posted.
  if (result != 0) return result;
  switch (message) {
    case WM_CLOSE: {
      // A modeless dialog is not destroyed here: the manager posts a click of Cancel (IDCANCEL).
      Window* window = FindWindowObject(dialog);
      if (window != nullptr) {
        // Posted and not sent, so the click is handled after WM_CLOSE has returned. lParam is null
        // when the dialog has no Cancel control.
        window->owner->posted.push_back(
            MSG{dialog, WM_COMMAND, IDCANCEL,
                reinterpret_cast<LPARAM>(ControlOf(dialog, IDCANCEL)), 0, {0, 0}});
      }
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & SysCommandMask) == SysCommandClose) {
        CallWindow(FindWindowObject(dialog), WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_QUERYENDSESSION:
      // A dialog procedure that returns 0 has not handled the question, so the dialog agrees to
      // the end of the session.
      return TRUE;
    default:
      return 0;
  }
}

Window* AddWindow(ProcessState* owner, const std::string& className, const std::string& title,
                  DWORD style, DWORD exStyle, WNDPROC proc) {
  auto window = std::make_unique<Window>();
  window->handle = static_cast<HWND>(NewHandle());
  window->owner = owner;
  window->className = className;
  window->title = title;
  window->style = style;
  window->exStyle = exStyle;
  window->proc = proc;
  // The map owns the window; the plain pointer is taken before the move and is good for as long as
  // the entry stays.
  Window* raw = window.get();
  P().windows[raw->handle] = std::move(window);
  return raw;
}

void PlaceDialog(Window* window, const res::DialogTemplate& dialog) {
  int nonClient = 2 * FrameSize;
  // Template sizes are for the client area, in quarters of the base width and eighths of the base
  // height. With a caption, 200 by 100 units become 200 * 6 / 4 + 6 = 306 by 100 * 13 / 8 + 6 + 18
  // = 186 pixels. Multiplying first keeps the fraction until the end.
  window->width = dialog.cx * BaseUnitX / 4 + nonClient;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole value is compared and a plain
  // border does not count as a caption.
  window->height = dialog.cy * BaseUnitY / 8 + nonClient +
                   ((dialog.style & CaptionStyle) == CaptionStyle ? CaptionSize : 0);
  // Centring ignores the template's own position: 306 by 186 pixels go to (167, 147).
  if (dialog.style & CenterStyle) {
    window->x = (ScreenWidth - window->width) / 2;
    window->y = (ScreenHeight - window->height) / 2;
  } else {
    window->x = dialog.x * BaseUnitX / 4;
    window->y = dialog.y * BaseUnitY / 8;
  }
}

// The user's action reaches the dialog in its program's thread, as input does.
void DeliverFromUser(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT unused = 0;
  if (!SendFromOutside(window, message, wParam, lParam, &unused)) {
    MachineFatal("the user acts on a dialog that is not open");
  }
}

}  // namespace

// ---- Test-facing ----

void Dialogs::addProbeTemplate(WORD id, std::vector<std::uint8_t> templateBytes) {
  M().probeTemplates[id] = std::move(templateBytes);
}

std::vector<HWND> Dialogs::open() const {
  std::vector<HWND> list;
  for (const auto& [handle, state] : M().dialogs) {
    if (FindWindowObject(handle) != nullptr) list.push_back(handle);
  }
  return list;
}

HWND Dialogs::find(int templateId) const {
  HWND newest = nullptr;
  // A dialog made from a named template has the id -1. The last match is taken, so newest holds as
  // long as later dialogs come later in M().dialogs.
  for (HWND handle : open()) {
    if (M().dialogs[handle].templateId == templateId) newest = handle;
  }
  return newest;
}

std::vector<ControlInfo> Dialogs::controls(HWND dialog) const {
  std::vector<ControlInfo> list;
  DialogState* state = FindDialog(dialog);
  if (state == nullptr) return list;
  for (const ControlState& control : state->controls) {
    Window* window = FindWindowObject(control.handle);
    if (window == nullptr) continue;
    list.push_back(ControlInfo{control.handle, control.id, window->className, window->title,
                               window->style});
  }
  return list;
}

std::string Dialogs::text(HWND dialog, int id) const {
  HWND control = ControlOf(dialog, id);
  if (control == nullptr) MachineFatal("the dialog has no control " + std::to_string(id));
  return FindWindowObject(control)->title;
}

// Sends the button's WM_COMMAND straight to the dialog, with no mouse messages. The id is cut to
// 16 bits so that a negative one cannot spill into the notification code: -1 gives 0xFFFF in the
// low word.
void Dialogs::press(HWND dialog, int id) {
  HWND button = ControlOf(dialog, id);
  if (button == nullptr || Upper(FindWindowObject(button)->className) != "BUTTON") {
    MachineFatal("the dialog has no button " + std::to_string(id));
  }
  // BN_CLICKED is notification code 0: the high word stays 0.
  DeliverFromUser(dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)),
                  reinterpret_cast<LPARAM>(button));
}

void Dialogs::closeBox(HWND dialog) {
  Window* window = FindWindowObject(dialog);
  if (window == nullptr || (window->style & WS_SYSMENU) == 0) {
    MachineFatal("the dialog has no close box");
  }
  // Starts the whole chain of WM_SYSCOMMAND, WM_CLOSE and a posted IDCANCEL, unless the dialog
  // procedure handles a step itself.
  DeliverFromUser(dialog, WM_SYSCOMMAND, SysCommandClose, 0);
}

}  // namespace winsim

using namespace winsim;

extern "C" {

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                               LPARAM initParam) {
  Log("CreateDialogParamA",
      {IS_INTRESOURCE(templateName)
           ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(templateName))
           : std::string(templateName),
       Hex(reinterpret_cast<std::uintptr_t>(owner))});
  ProcessState* process = CurrentProcess();
  std::optional<std::vector<std::uint8_t>> bytes = FindTemplate(instance, templateName);
  if (process == nullptr || !bytes) return nullptr;
  res::Result<res::DialogTemplate> parsed = res::parse_dialog(*bytes);
  if (!parsed) return nullptr;
  const res::DialogTemplate& layout = *parsed;

  // WS_CHILD is cleared, so the dialog is a top-level window whatever the template says; "#32770"
  // is the system's own dialog class.
  Window* dialog = AddWindow(process, layout.window_class ? ClassName(*layout.window_class)
                                                         : "#32770",
                             layout.title, layout.style & ~WS_CHILD, layout.ex_style,
                             DialogWindowProc);
  PlaceDialog(dialog, layout);
  // The state has to be in place before WM_INITDIALOG, because DialogWindowProc returns 0 at once
  // for a dialog it does not find here.
  DialogState& state = M().dialogs[dialog->handle];
  state.handle = dialog->handle;
  state.templateId = IS_INTRESOURCE(templateName)
                         ? static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName))
                         : -1;
  state.proc = proc;
  HWND focus = nullptr;
  for (const res::DialogItem& item : layout.items) {
    // A text given as a number names a resource and not a caption, so the control starts with an
    // empty title.
    std::string text = item.text.is_name ? item.text.name : "";
    Window* control = AddWindow(process, ClassName(item.window_class), text, item.style | WS_CHILD,
                                item.ex_style, ControlProc);
    control->x = item.x * BaseUnitX / 4, control->y = item.y * BaseUnitY / 8;
    control->width = item.cx * BaseUnitX / 4, control->height = item.cy * BaseUnitY / 8;
    int id = item.id == NoControlId ? -1 : item.id;
    state.controls.push_back(ControlState{id, control->handle});
    // The first control with a tab stop goes to WM_INITDIALOG as the focus in wParam, or null if
    // there is none.
    if (focus == nullptr && (item.style & TabStopStyle)) focus = control->handle;
  }
  // Copied because dialog may no longer point at a window after the call: the dialog procedure is
  // free to destroy it.
  HWND handle = dialog->handle;
  CallWindow(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam);
  // A dialog destroyed while it initialised is not returned.
  return FindWindowObject(handle) != nullptr ? handle : nullptr;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  Log("SetDlgItemTextA", {Hex(reinterpret_cast<std::uintptr_t>(dialog)), std::to_string(id),
                          text != nullptr ? text : "(null)"});
  HWND control = ControlOf(dialog, id);
  if (control == nullptr) return FALSE;
  FindWindowObject(control)->title = text != nullptr ? text : "";
  return TRUE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  Log("GetDlgItemTextA", {Hex(reinterpret_cast<std::uintptr_t>(dialog)), std::to_string(id),
                          std::to_string(size)});
  if (text == nullptr || size <= 0) return 0;
  HWND control = ControlOf(dialog, id);
  const std::string value = control != nullptr ? FindWindowObject(control)->title : "";
  // size counts the terminating zero: "Hello" with size 4 is stored as "Hel" and returns 3. A
  // missing control reads as an empty string.
  std::size_t count = std::min<std::size_t>(value.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(text, value.data(), count);
  text[count] = '\0';
  return static_cast<UINT>(count);
}

HWND WINAPI GetDlgItem(HWND dialog, int id) { return ControlOf(dialog, id); }

}  // extern "C"
