// Icons, cursors, menus and accelerator tables loaded from the program's compiled resources.
#include "state.h"

using namespace winsim;

namespace {

// The resource name a program passes: a text, or an id in the low word of the pointer.
res::ResName NameOf(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return res::ResName(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name)));
  return res::ResName(name);
}

std::string Describe(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return name;
}

// Resources belong to a module: only a started copy's instance handle has them.
bool IsProgramInstance(HINSTANCE instance) {
  for (auto& process : P().processes) {
    if (process->instance == instance) return process->module != nullptr;
  }
  return false;
}

const res::Resource* FindResource(HINSTANCE instance, res::ResType type, LPCSTR name) {
  if (!P().resources || !IsProgramInstance(instance)) return nullptr;
  return P().resources->find(res::ResName(type), NameOf(name));
}

HMENU BuildMenu(const std::vector<res::MenuItem>& items) {
  auto menu = std::make_unique<MenuObject>();
  for (const res::MenuItem& item : items) {
    MenuEntry entry;
    entry.text = item.text;
    entry.id = item.id;
    entry.separator = item.is_separator();
    entry.state = item.flags & (res::menu_flags::grayed | res::menu_flags::disabled |
                                res::menu_flags::checked);
    if (item.is_popup()) entry.submenu = BuildMenu(item.items);
    menu->items.push_back(entry);
  }
  auto handle = static_cast<HMENU>(NewHandle());
  P().menus[handle] = std::move(menu);
  return handle;
}

MenuObject* FindMenu(HMENU handle) {
  auto it = P().menus.find(handle);
  if (it == P().menus.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

void DestroyMenuTree(MenuObject* menu) {
  menu->destroyed = true;
  for (MenuEntry& entry : menu->items) {
    if (MenuObject* sub = FindMenu(entry.submenu)) DestroyMenuTree(sub);
  }
}

}  // namespace

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  Log("LoadIconA", {Describe(name)});
  const res::Resource* group = FindResource(instance, res::ResType::GroupIcon, name);
  if (group == nullptr || !res::load_icon(*P().resources, NameOf(name))) return nullptr;
  // One shared handle per module and name, as the platform hands out.
  auto key = std::make_pair(static_cast<int>(reinterpret_cast<std::uintptr_t>(instance)), Upper(Describe(name)));
  auto found = P().iconByName.find(key);
  if (found != P().iconByName.end()) return found->second;
  auto handle = static_cast<HICON>(NewHandle());
  P().icons[handle] = Describe(name);
  P().iconByName[key] = handle;
  return handle;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  Log("LoadCursorA", {Describe(name)});
  if (instance == nullptr && name == IDC_ARROW) {
    static int arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
  }
  return nullptr;
}

HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name) {
  Log("LoadMenuA", {Describe(name)});
  const res::Resource* found = FindResource(instance, res::ResType::Menu, name);
  if (found == nullptr) return nullptr;
  auto menu = res::parse_menu(found->data);
  if (!menu) return nullptr;
  return BuildMenu(menu->items);
}

HMENU WINAPI GetSubMenu(HMENU handle, int position) {
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) {
    return nullptr;
  }
  return menu->items[static_cast<std::size_t>(position)].submenu;
}

BOOL WINAPI DestroyMenu(HMENU handle) {
  Log("DestroyMenu", {Hex(reinterpret_cast<std::uintptr_t>(handle))});
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr) return FALSE;
  DestroyMenuTree(menu);
  return TRUE;
}

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  Log("LoadAcceleratorsA", {Describe(name)});
  const res::Resource* found = FindResource(instance, res::ResType::Accelerator, name);
  if (found == nullptr) return nullptr;
  auto entries = res::parse_accelerators(found->data);
  if (!entries) return nullptr;
  auto table = std::make_unique<AccelTableObject>();
  table->entries = std::move(entries).value();
  auto handle = static_cast<HACCEL>(NewHandle());
  P().accelerators[handle] = std::move(table);
  return handle;
}

// A plain-character entry matches the typed character exactly, so only the letter in the case
// written in the table acts; the first matching entry wins.
int WINAPI TranslateAcceleratorA(HWND window, HACCEL handle, MSG* message) {
  auto found = P().accelerators.find(handle);
  if (found == P().accelerators.end() || FindWindowObject(window) == nullptr) return 0;
  for (const res::Accelerator& entry : found->second->entries) {
    bool match = entry.is_virtkey()
                     ? (message->message == WM_KEYDOWN && message->wParam == entry.key)
                     : (message->message == WM_CHAR && message->wParam == entry.key);
    if (match) {
      SendMessageA(window, WM_COMMAND, (1u << 16) | entry.command, 0);
      return 1;
    }
  }
  return 0;
}

}  // extern "C"

namespace winsim {

// The name of the icon resource a handle was loaded from, or empty.
std::string IconName(HICON icon) {
  auto found = P().icons.find(icon);
  return found == P().icons.end() ? std::string() : found->second;
}

// Test-facing menu reads live in the desktop layer; this gives them the entries.
const MenuObject* MenuContents(HMENU handle) { return FindMenu(handle); }

}  // namespace winsim
