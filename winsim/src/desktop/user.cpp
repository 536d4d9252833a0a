// The person at the machine (clicks, keys, typed text, menus, boxes), the notification area's
// clicks, and dialogs as they show. Every step queues input as a user makes it and lets the
// programs run until they wait again.
#include <algorithm>
#include <cctype>

#include "baton.h"
#include "desktop/screen.h"
#include "kernel.h"
#include "tray.h"
#include "user_boxes.h"
#include "user_controls.h"
#include "user_dialogs.h"
#include "user_menus.h"
#include "user_queue.h"
#include "user_resources.h"
#include "user_windows.h"
#include "winsim/desktop.h"

namespace winsim {

namespace {

// Plays a person's actions as Windows messages and then runs the programs on them. A User action
// as a rule finds its target, asks whether a person could reach it, and reports through Fail if
// not; otherwise it queues input with the modifiers from HeldKeys() and calls SettleAll, so the
// next action sees what the programs did. Tray posts an icon's callback message to its owner
// instead, while Dialogs reads window records and hands its clicks to User. Held keys, cursor,
// foreground window and open menu carry over between actions.
constexpr POINT TrayIconPoint{620, 468};  // where the notification area shows the icons

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The path to the menu item with that text: the position of each popup on the way, then the
// item's.
bool FindPath(HMENU handle, const std::string& wanted, std::vector<std::size_t>& path) {
  const MenuObject* menu = MenuContents(handle);
  if (menu == nullptr) return false;
  for (std::size_t index = 0; index < menu->items.size(); ++index) {
    const MenuEntry& entry = menu->items[index];
    if (entry.separator) continue;
    // The index goes on before the entry is tested and comes off after a miss, so a false return
    // leaves the path as it was. Separators are skipped but still counted: position 2 in the popup
    // at position 1 gives {1, 2}.
    path.push_back(index);
    // An entry that opens a popup does not match by its own text. The first match wins, going down
    // into popups as they are met.
    if (WithoutMnemonics(entry.text) == wanted && entry.submenu == nullptr) return true;
    if (entry.submenu != nullptr && FindPath(entry.submenu, wanted, path)) return true;
    path.pop_back();
  }
  return false;
}

// Whether the user can take the path from `menu` on: no popup on the way and not the item is
// greyed. Fails the test at the first that is.
bool CanTake(HMENU handle, const std::vector<std::size_t>& path) {
  // The path has to come from FindPath on this same menu with no change in between, as its indexes
  // are used as they stand.
  for (std::size_t index : path) {
    const MenuEntry& entry = MenuContents(handle)->items[index];
    if (entry.state & (MF_GRAYED | MF_DISABLED)) {
      Fail("the menu item " + Quoted(entry.text) + " is greyed");
      return false;
    }
    handle = entry.submenu;
  }
  return true;
}

// The pointer goes to the item at `index` of the open level `level` and clicks it.
void ClickMenuItem(const OpenMenuState& menu, std::size_t level, std::size_t index) {
  POINT at = MenuItemPoint(level, index);
  RECT rect{};
  GetWindowRect(menu.window, &rect);
  // The item's point counts from the corner of the menu window and goes into lParam that way,
  // while the cursor is in screen coordinates: (10, 30) in a window at (200, 100) puts it at (210,
  // 130).
  Cursor() = POINT{rect.left + at.x, rect.top + at.y};
  LPARAM where = MAKELPARAM(at.x, at.y);
  QueueInput(MSG{menu.window, WM_LBUTTONDOWN, 0, where, 0, {0, 0}}, HeldKeys());
  QueueInput(MSG{menu.window, WM_LBUTTONUP, 0, where, 0, {0, 0}}, HeldKeys());
  SettleAll();
}

// Null covers both no foreground window and one whose owner is marked simulated; callers read
// either as nobody being there to take the input.
HWND ForegroundOfPrograms() {
  Window* window = FindWindowObject(Foreground());
  if (window == nullptr || window->owner->simulated) return nullptr;
  return window->handle;
}

// The pointer moves to the middle of the window, as the user aims at it.
void PointAt(HWND handle) {
  RECT rect{};
  if (GetWindowRect(handle, &rect)) {
    Cursor() = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
}

// Why the user cannot click `control` (empty when they can).
std::string Unreachable(HWND control) {
  Window* window = FindWindowObject(control);
  if (window == nullptr) return "the window does not exist";
  if (!IsWindowVisible(control)) return Quoted(window->title) + " is not visible";
  // A disabled ancestor blocks its children, so the walk climbs the parents. It stops after the
  // first window without WS_CHILD: that one is still tested, its own parent is not.
  for (Window* at = window; at != nullptr; at = FindWindowObject(at->parent)) {
    if (at->style & WS_DISABLED) {
      return at == window ? Quoted(window->title) + " is disabled"
                          : "the window " + Quoted(at->title) + " is disabled";
    }
    if ((at->style & WS_CHILD) == 0) break;
  }
  if (TopOpenMenu() != nullptr) return "a popup menu is open";
  return "";
}

// A static without SS_NOTIFY and a group box answer the hit test with HTTRANSPARENT: a click on
// them goes on to what lies beneath.
bool LetsClicksThrough(const Window* control) {
  return (control->className == "Static" && (control->style & SS_NOTIFY) == 0) ||
         (control->className == "Button" && (control->style & BS_TYPEMASK) == BS_GROUPBOX);
}

bool Holds(const Window* window, int x, int y) {
  return x >= window->x && x < window->x + window->width && y >= window->y && y < window->y + window->height;
}

// A click lands where the user points, the control's centre: on the control, or for a control
// that lets clicks through, on the first visible, enabled sibling (front first) that holds that
// point and does not let it through itself, else on the parent; hidden and disabled windows take
// no click, as WindowFromPoint finds none of them.
HWND ClickTarget(Window* control) {
  Window* parent = FindWindowObject(control->parent);
  if (!LetsClicksThrough(control) || parent == nullptr) return control->handle;
  int x = control->x + control->width / 2, y = control->y + control->height / 2;
  for (HWND child : parent->children) {
    const Window* sibling = FindWindowObject(child);
    if (sibling == nullptr || sibling == control || LetsClicksThrough(sibling)) continue;
    if ((sibling->style & WS_VISIBLE) == 0 || (sibling->style & WS_DISABLED) != 0) continue;
    if (Holds(sibling, x, y)) return child;
  }
  return parent->handle;
}

// Leaves the settling to the caller. The messages have no position in lParam; the place of the
// click is the cursor set by PointAt.
void QueueClick(HWND target) {
  PointAt(target);
  QueueInput(MSG{target, WM_LBUTTONDOWN, 0, 0, 0, {0, 0}}, HeldKeys());
  QueueInput(MSG{target, WM_LBUTTONUP, 0, 0, 0, {0, 0}}, HeldKeys());
}

struct Chord {
  UINT key = 0;
  KeyModifiers modifiers;
};

std::optional<Chord> ParseChord(const std::string& text) {
  Chord chord;
  chord.modifiers = HeldKeys();
  std::string rest = text;
  for (;;) {
    std::size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    std::string modifier = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (modifier == "shift") {
      chord.modifiers.shift = true;
    } else if (modifier == "ctrl") {
      chord.modifiers.control = true;
    } else if (modifier == "alt") {
      chord.modifiers.alt = true;
    } else {
      return std::nullopt;
    }
  }
  static const struct {
    const char* name;
    UINT key;
  } names[] = {{"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE},
               {"esc", VK_ESCAPE},   {"tab", VK_TAB},       {"space", VK_SPACE},
               {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"left", VK_LEFT},
               {"right", VK_RIGHT},  {"up", VK_UP},         {"down", VK_DOWN},
               {"home", VK_HOME},    {"end", VK_END},       {"f4", VK_F4}};
  for (const auto& name : names) {
    if (rest == name.name) {
      chord.key = name.key;
      return chord;
    }
  }
  if (rest.size() == 1) {
    SHORT scan = VkKeyScanA(rest[0]);
    if (scan == -1) return std::nullopt;
    chord.key = static_cast<UINT>(scan & 0xFF);
    if (scan & 0x100) chord.modifiers.shift = true;
    return chord;
  }
  return std::nullopt;
}

// A key with Alt held (and Ctrl not) comes as a system key, its lParam marking the context code.
void QueueKey(HWND anyWindowOfThread, const Chord& chord) {
  bool system = chord.modifiers.alt && !chord.modifiers.control;
  LPARAM context = system ? static_cast<LPARAM>(0x20000000u) : 0;
  QueueInput(MSG{anyWindowOfThread, system ? static_cast<UINT>(WM_SYSKEYDOWN) : WM_KEYDOWN,
                 chord.key, 1 | context, 0, {0, 0}},
             chord.modifiers);
  // The release sets the two top bits, key was down and key is going up, beside the repeat count
  // of 1; as a system key it carries 0xE0000001.
  QueueInput(MSG{anyWindowOfThread, system ? static_cast<UINT>(WM_SYSKEYUP) : WM_KEYUP, chord.key,
                 static_cast<LPARAM>(0xC0000001u) | context, 0, {0, 0}},
             chord.modifiers);
}

std::optional<TrayIcon> IconFor(const Tray& tray, const App& app) {
  auto icon = tray.iconOf(app);
  if (!icon) Fail("a click on a tray icon that is not there");
  return icon;
}

}  // namespace

// ---- User ----

void User::answer(int button) {
  const OpenBox* box = FrontBox();
  if (box == nullptr) {
    Fail("the user answers a box with " + std::to_string(button) + ", but no box is open");
    return;
  }
  HWND control = GetDlgItem(box->window, button);
  // 0xFFFF stands for a control without an id of its own, which Dialogs::controls shows as -1, so
  // it cannot name a button.
  if (control == nullptr || button == 0xFFFF) {
    Fail("the box " + Quoted(box->box.text) + " has no button " + std::to_string(button));
    return;
  }
  std::string why = Unreachable(control);
  if (!why.empty()) {
    Fail("the user cannot answer the box " + Quoted(box->box.text) + ": " + why);
    return;
  }
  QueueClick(control);
  SettleAll();
}

void User::willAnswer(std::vector<int> buttons) {
  ScriptAnswers(buttons);
}

void User::press(const std::string& text) {
  HWND foreground = ForegroundOfPrograms();
  Window* window = FindWindowObject(foreground);
  if (window == nullptr) {
    Fail("the user presses " + Quoted(text) + ", but no window of a program is in front");
    return;
  }
  std::string wanted = WithoutMnemonics(text);
  // Direct children are searched in their stored order, and the first visible one with the text
  // wins. Mnemonic marks come off both sides, so "&OK" and "OK" match.
  for (HWND child : window->children) {
    Window* control = FindWindowObject(child);
    if (control != nullptr && WithoutMnemonics(control->title) == wanted &&
        (control->style & WS_VISIBLE)) {
      click(foreground, control->id == 0xFFFF ? -1 : control->id);
      return;
    }
  }
  Fail("the window " + Quoted(window->title) + " has no control " + Quoted(text));
}

void User::click(HWND window, int id) {
  HWND control = FindWindowObject(window) != nullptr ? GetDlgItem(window, id) : nullptr;
  if (control == nullptr) {
    Fail("the user clicks control " + std::to_string(id) + ", which the window does not have");
    return;
  }
  std::string why = Unreachable(control);
  if (!why.empty()) {
    Fail("the user cannot click control " + std::to_string(id) + ": " + why);
    return;
  }
  // The checks above were made on the control itself, even if the click now lands on its parent:
  // clicking a disabled label fails although the parent would have received the click.
  QueueClick(ClickTarget(FindWindowObject(control)));
  SettleAll();
}

void User::closeBox(HWND window) {
  Window* target = FindWindowObject(window);
  if (target == nullptr || (target->style & WS_SYSMENU) == 0 || (target->style & WS_CHILD)) {
    Fail("the user clicks a close box that is not there");
    return;
  }
  std::string why = Unreachable(window);
  if (!why.empty()) {
    Fail("the user cannot click the close box: " + why);
    return;
  }
  PointAt(window);
  // HTCLOSE in wParam tells which part was hit, since the cursor stands in the middle of the
  // window. One press is queued and no release.
  QueueInput(MSG{window, WM_NCLBUTTONDOWN, HTCLOSE, 0, 0, {0, 0}}, HeldKeys());
  SettleAll();
}

void User::type(const std::string& text) {
  HWND foreground = ForegroundOfPrograms();
  if (foreground == nullptr) {
    Fail("the user types " + Quoted(text) + ", but no window of a program is in front");
    return;
  }
  // The window in front was taken once, and the programs run after the last character, so the
  // whole text is addressed to the same window.
  for (char ch : text) {
    SHORT scan = VkKeyScanA(ch);
    if (scan == -1) {
      // A character without a key of its own comes as the character alone (Alt and the keypad).
      QueueInput(MSG{foreground, WM_CHAR, static_cast<unsigned char>(ch), 1, 0, {0, 0}}, HeldKeys());
      continue;
    }
    Chord chord;
    chord.key = static_cast<UINT>(scan & 0xFF);
    chord.modifiers = HeldKeys();
    chord.modifiers.shift = chord.modifiers.shift || (scan & 0x100) != 0;
    QueueKey(foreground, chord);
  }
  SettleAll();
}

void User::key(const std::string& text) {
  std::optional<Chord> chord = ParseChord(text);
  if (!chord) {
    Fail("no such key: " + Quoted(text));
    return;
  }
  HWND target = ForegroundOfPrograms();
  // An open menu takes the keys ahead of the foreground window, even when no program window is in
  // front.
  if (OpenMenuState* menu = TopOpenMenu()) target = menu->window;
  if (target == nullptr) {
    Fail("the user presses " + Quoted(text) + ", but no window of a program is in front");
    return;
  }
  QueueKey(target, *chord);
  SettleAll();
}

void User::fill(HWND window, int id, const std::string& text) {
  // click returns nothing, so the failure count tells whether it worked. Without this test the
  // keys would go to whatever has the focus.
  int failuresBefore = FailureCount();
  click(window, id);
  if (FailureCount() != failuresBefore) return;
  // Home and then Shift+End select the line, so typing replaces the old text. Both calls settle,
  // so the selection stands before the typing starts.
  key("home");
  key("shift+end");
  type(text);
}

void User::pick(const std::string& text) {
  OpenMenuState* menu = TopOpenMenu();
  if (menu == nullptr) {
    Fail("the user picks " + Quoted(text) + ", but no menu is open");
    return;
  }
  std::string wanted = WithoutMnemonics(text);
  std::vector<std::size_t> path;
  // The whole way is looked up and tested before the first click, so a misspelt or greyed item
  // leaves the menu untouched.
  if (!FindPath(menu->menu, wanted, path)) {
    Fail("the open menu has no item " + Quoted(text));
    return;
  }
  if (!CanTake(menu->menu, path)) return;
  // Each popup on the way is clicked open beside its menu, then the item is clicked; the menu's
  // own loop resolves every click. The owner may change a popup as it opens, so the rest of the
  // way is found again in each popup that opened.
  for (std::size_t level = 0; level < path.size(); ++level) {
    if (level > 0) {
      menu = TopOpenMenu();
      // Before the click at level 1 two levels must be open, and so on; another number means the
      // last click did not open the popup.
      if (menu == nullptr || menu->levels.size() != level + 1) {
        Fail("the popup menu on the way to " + Quoted(text) + " did not open");
        return;
      }
      std::vector<std::size_t> rest;
      if (!FindPath(menu->levels[level], wanted, rest)) {
        Fail("the popup menu has no item " + Quoted(text));
        return;
      }
      if (!CanTake(menu->levels[level], rest)) return;
      // Positions already clicked stay and the rest is replaced: with path {1, 2} and the item now
      // at 3 in its popup, the path becomes {1, 3}. The loop reads path.size() afresh, so the way
      // may also change in length.
      path.resize(level);
      path.insert(path.end(), rest.begin(), rest.end());
    }
    ClickMenuItem(*menu, level, path[level]);
  }
}

void User::dismissMenu() {
  OpenMenuState* menu = TopOpenMenu();
  if (menu == nullptr) {
    Fail("the user dismisses a menu, but none is open");
    return;
  }
  DismissMenu(*menu);
  SettleAll();
}

void User::pressHotkey(UINT modifiers, UINT key) {
  PressHotkey(modifiers, key);
  SettleAll();
}

// Queues no message: later clicks and keys pick the state up, until a call with false ends it.
void User::holdShift(bool down) { HeldKeys().shift = down; }

void User::typeChar(const App& app, char ch) {
  // Unlike type, this goes to the program's first window without asking whether it is in front.
  std::vector<HWND> windows = app.windows();
  if (windows.empty()) {
    Fail(std::string("a character typed for a program that has no window: ") + ch);
    return;
  }
  SHORT scan = VkKeyScanA(ch);
  KeyModifiers keys = HeldKeys();
  if (scan == -1) {
    QueueInput(MSG{windows.front(), WM_CHAR, static_cast<unsigned char>(ch), 1, 0, {0, 0}}, keys,
               true);
  } else {
    keys.shift = keys.shift || (scan & 0x100) != 0;
    UINT key = static_cast<UINT>(scan & 0xFF);
    QueueInput(MSG{windows.front(), WM_KEYDOWN, key, 1, 0, {0, 0}}, keys, true);
    QueueInput(MSG{windows.front(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u), 0, {0, 0}},
               keys, true);
  }
  SettleAll();
}

// ---- Tray ----

std::vector<TrayIcon> Tray::icons() const { return TrayIcons(); }

std::optional<TrayIcon> Tray::iconOf(const App& app) const {
  // An icon whose owner window has gone still belongs to the copy that made it.
  for (const TrayIcon& icon : TrayIcons()) {
    // WindowRecord is needed here because FindWindowObject gives null for a window that has gone,
    // which is what notify tests for.
    Window* owner = WindowRecord(icon.owner);
    if (owner != nullptr && owner->owner == app.process) return icon;
  }
  return std::nullopt;
}

void Tray::notify(const App& app, UINT mouseMessage) {
  auto icon = IconFor(*this, app);
  if (!icon) return;
  // A press outside an open popup menu closes it; a release does not.
  bool press = mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_RBUTTONDOWN ||
               mouseMessage == WM_MBUTTONDOWN || mouseMessage == WM_LBUTTONDBLCLK ||
               mouseMessage == WM_RBUTTONDBLCLK || mouseMessage == WM_MBUTTONDBLCLK;
  // Closing the menu does not use up the press: an icon with a living owner still gets its message
  // afterwards.
  if (OpenMenuState* menu = TopOpenMenu(); menu != nullptr && press) DismissMenu(*menu);
  Cursor() = TrayIconPoint;
  Window* owner = FindWindowObject(icon->owner);
  if (owner == nullptr || owner->owner->ended) return;  // a ghost icon: nobody answers
  // The notification area's convention: wParam carries the icon's id and lParam the mouse message,
  // so a left release arrives as callbackMessage with WM_LBUTTONUP in lParam.
  PostToQueue(owner->owner, MSG{icon->owner, icon->callbackMessage, icon->id,
                                static_cast<LPARAM>(mouseMessage), 0, {0, 0}});
  SettleAll();
}

void Tray::click(const App& app) {
  // Each notify looks the icon up again and settles, so the program has dealt with the press
  // before the release comes; if it removed its icon on the press, the release fails the test.
  notify(app, WM_LBUTTONDOWN);
  notify(app, WM_LBUTTONUP);
}

// The second press comes as WM_LBUTTONDBLCLK in place of a down message, so the program acts on a
// full single click first.
void Tray::doubleClick(const App& app) {
  click(app);
  notify(app, WM_LBUTTONDBLCLK);
  notify(app, WM_LBUTTONUP);
}

void Tray::rightClick(const App& app) {
  notify(app, WM_RBUTTONDOWN);
  notify(app, WM_RBUTTONUP);
}

// ---- Dialogs ----

void Dialogs::addProbeTemplate(WORD id, std::vector<std::uint8_t> templateBytes) {
  AddProbeResource(res::ResType::Dialog, id, std::move(templateBytes));
}

void Dialogs::addProbeMenu(WORD id, std::vector<std::uint8_t> menuBytes) {
  AddProbeResource(res::ResType::Menu, id, std::move(menuBytes));
}

std::vector<HWND> Dialogs::open() const {
  return OpenDialogs();
}

HWND Dialogs::find(int templateId) const {
  HWND newest = nullptr;
  for (HWND handle : open()) {
    if (DialogInfoOf(handle)->templateId == templateId) newest = handle;
  }
  return newest;
}

HWND Dialogs::find(const std::string& title) const {
  HWND newest = nullptr;
  for (HWND handle : open()) {
    Window* window = FindWindowObject(handle);
    if (window->title == title && IsWindowVisible(handle)) newest = handle;
  }
  return newest;
}

std::vector<ControlInfo> Dialogs::controls(HWND dialog) const {
  std::vector<ControlInfo> list;
  Window* window = FindWindowObject(dialog);
  if (window == nullptr) return list;
  for (HWND child : window->children) {
    Window* control = FindWindowObject(child);
    if (control == nullptr) continue;
    ControlInfo info;
    info.handle = child;
    info.id = control->id == 0xFFFF ? -1 : control->id;
    info.className = control->className;
    info.text = control->title;
    info.style = control->style;
    info.checked = control->control.check;
    info.enabled = (control->style & WS_DISABLED) == 0;
    info.visible = IsWindowVisible(child) != FALSE;
    // The focus is that of the owning program, so a control can be focused while another program
    // is in front.
    info.focused = control->owner->focus == child;
    list.push_back(info);
  }
  return list;
}

std::optional<ControlInfo> Dialogs::control(HWND dialog, int id) const {
  for (const ControlInfo& info : controls(dialog)) {
    // Both ids are cut to 16 bits, so -1 and 0xFFFF alike find a control without an id of its own.
    if (static_cast<WORD>(info.id) == static_cast<WORD>(id)) return info;
  }
  return std::nullopt;
}

std::string Dialogs::text(HWND dialog, int id) const {
  std::optional<ControlInfo> info = control(dialog, id);
  if (!info) {
    Fail("the dialog has no control " + std::to_string(id));
    return "";
  }
  return info->text;
}

// Goes through User::click, so the control must be visible and enabled, with no popup menu open.
void Dialogs::press(HWND dialog, int id) {
  User user;
  user.click(dialog, id);
}

void Dialogs::closeBox(HWND dialog) {
  User user;
  user.closeBox(dialog);
}

}  // namespace winsim
