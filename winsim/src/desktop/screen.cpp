// What the user sees, as the test reads it: the screen description that failures show, the open
// popup menu and any menu's items with their state now, the foreground window.
#include "desktop/screen.h"

#include "user_menus.h"
#include "user_windows.h"
#include "winsim/desktop.h"

namespace winsim {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DescribeControl(const Window& control, HWND focus) {
  int id = control.id == 0xFFFF ? -1 : control.id;
  std::string line = "    " + control.className + " " + std::to_string(id) + " " +
                     Quoted(control.title);
  if (control.className == "Button") {
    UINT type = control.style & BS_TYPEMASK;
    if (type == BS_DEFPUSHBUTTON) line += " [default]";
    if (type == BS_GROUPBOX) line += " [group box]";
    if (control.control.check == BST_CHECKED) line += " [checked]";
  }
  if ((control.style & WS_VISIBLE) == 0) line += " [hidden]";
  if (control.style & WS_DISABLED) line += " [disabled]";
  if (control.handle == focus) line += " [focus]";
  return line + "\n";
}

void DescribeItems(const MenuObject* menu, const std::string& indent, std::string& out) {
  if (menu == nullptr) return;
  for (const MenuEntry& entry : menu->items) {
    if (entry.separator) {
      out += indent + "----\n";
      continue;
    }
    out += indent + Quoted(entry.text);
    if (entry.state & MF_CHECKED) out += " [checked]";
    if (entry.state & (MF_GRAYED | MF_DISABLED)) out += " [greyed]";
    out += "\n";
    if (entry.submenu != nullptr) DescribeItems(MenuContents(entry.submenu), indent + "  ", out);
  }
}


}  // namespace

std::vector<MenuItemInfo> ItemsOf(HMENU handle) {
  std::vector<MenuItemInfo> items;
  const MenuObject* menu = MenuContents(handle);
  if (menu == nullptr) return items;
  for (const MenuEntry& entry : menu->items) {
    MenuItemInfo item;
    item.text = entry.text;
    item.id = entry.submenu != nullptr ? 0 : entry.id;
    item.separator = entry.separator;
    item.checked = (entry.state & MF_CHECKED) != 0;
    item.grayed = (entry.state & (MF_GRAYED | MF_DISABLED)) != 0;
    if (entry.submenu != nullptr) item.items = ItemsOf(entry.submenu);
    items.push_back(item);
  }
  return items;
}

std::string DescribeScreen() {
  std::string out;
  for (HWND handle : ZOrder()) {
    Window* window = FindWindowObject(handle);
    if (window == nullptr || (window->style & WS_VISIBLE) == 0 || window->owner->simulated) {
      continue;
    }
    if (window->className == "#32768") {
      out += "  popup menu\n";
      for (const auto& open : OpenMenus()) {
        if (open->window == handle) DescribeItems(MenuContents(open->menu), "    ", out);
      }
      continue;
    }
    out += "  " + Quoted(window->title) + " (" + window->className + ")";
    if (handle == Foreground()) out += " [foreground]";
    if (window->style & WS_DISABLED) out += " [disabled]";
    out += "\n";
    for (HWND child : window->children) {
      if (Window* control = FindWindowObject(child)) out += DescribeControl(*control, window->owner->focus);
    }
  }
  return out.empty() ? "  (no window of a program is visible)\n" : out;
}

// ---- Desktop: what shows ----

std::optional<OpenMenu> Desktop::openMenu() const {
  OpenMenuState* menu = TopOpenMenu();
  if (menu == nullptr) return std::nullopt;
  return OpenMenu{menu->window, menu->owner, ItemsOf(menu->menu)};
}

std::vector<MenuItemInfo> Desktop::menu(HMENU handle) const { return ItemsOf(handle); }

HWND Desktop::foreground() const { return Foreground(); }

std::string Desktop::screen() const { return DescribeScreen(); }

}  // namespace winsim
