// Menus: loaded from the compiled resources or built by the program, their items' states by
// command and by position, and TrackPopupMenuEx with the menu window and its own loop, in which
// the user picks an item (a greyed one cannot be picked) or dismisses the menu.
#include <algorithm>
#include <cctype>

#include <map>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "sim.h"
#include "user_menus.h"
#include "user_queue.h"
#include "user_resources.h"
#include "user_windows.h"

namespace winsim {

struct MenusState {
  std::map<HMENU, std::unique_ptr<MenuObject>> menus;
  std::vector<std::unique_ptr<OpenMenuState>> openMenus;
};

namespace {

MenusState& U() { return AreaOf(S().menus); }

constexpr UINT StateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT NotFound = 0xFFFFFFFF;

std::string HandleText(const void* handle) { return Hex(reinterpret_cast<std::uintptr_t>(handle)); }

MenuObject* FindMenu(HMENU handle) {
  auto it = U().menus.find(handle);
  if (it == U().menus.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

HMENU NewMenu() {
  auto handle = static_cast<HMENU>(NewHandle());
  U().menus[handle] = std::make_unique<MenuObject>();
  return handle;
}

HMENU BuildMenu(const std::vector<res::MenuItem>& items) {
  HMENU handle = NewMenu();
  for (const res::MenuItem& item : items) {
    MenuEntry entry;
    entry.text = item.text;
    entry.id = item.id;
    entry.separator = item.is_separator();
    entry.state = item.flags & (res::menu_flags::grayed | res::menu_flags::disabled |
                                res::menu_flags::checked);
    if (item.is_popup()) entry.submenu = BuildMenu(item.items);
    U().menus[handle]->items.push_back(entry);
  }
  return handle;
}

void DestroyMenuTree(MenuObject* menu) {
  menu->destroyed = true;
  for (MenuEntry& entry : menu->items) {
    if (MenuObject* sub = FindMenu(entry.submenu)) DestroyMenuTree(sub);
  }
}

// The item a call names: by position in this menu, or by command anywhere in it and its popups.
MenuEntry* FindItem(HMENU handle, UINT item, UINT flags) {
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr) return nullptr;
  if (flags & MF_BYPOSITION) {
    return item < menu->items.size() ? &menu->items[item] : nullptr;
  }
  for (MenuEntry& entry : menu->items) {
    if (entry.submenu == nullptr && !entry.separator && entry.id == item) return &entry;
    if (entry.submenu != nullptr) {
      if (MenuEntry* inner = FindItem(entry.submenu, item, flags)) return inner;
    }
  }
  return nullptr;
}

bool IsSelectable(const MenuEntry& entry) {
  return !entry.separator && (entry.state & (MF_GRAYED | MF_DISABLED)) == 0;
}

void CloseMenu(OpenMenuState& state, std::optional<UINT> chosen) {
  state.chosen = chosen;
  if (state.frame != nullptr) state.frame->ended = true;
}

char MnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
  }
  return '\0';
}

// Chooses the item at `index` of the innermost open level, or opens it beside that level when it
// is a popup; the owner then prepares the popup (WM_INITMENUPOPUP), as it did the menu.
void Choose(OpenMenuState& state, std::size_t index) {
  MenuObject* level = FindMenu(state.levels.back());
  if (level == nullptr || index >= level->items.size()) return;
  const MenuEntry entry = level->items[index];
  if (!IsSelectable(entry)) return;  // a greyed item does nothing
  if (entry.submenu != nullptr) {
    state.levels.push_back(entry.submenu);
    state.highlighted.push_back(-1);
    if (Window* window = FindWindowObject(state.window)) {
      window->width = MenuColumnWidth * static_cast<int>(state.levels.size());
    }
    if (state.notify) {
      Send(state.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(entry.submenu),
           MAKELPARAM(index, FALSE));
    }
    return;
  }
  CloseMenu(state, entry.id);
}

// A click on the menu window: the item under the pointer. A click on an item of an outer level
// closes the popups opened beside it first.
void Click(OpenMenuState& state, LPARAM at) {
  int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
  if (x < 0 || y < 0) return;
  auto level = static_cast<std::size_t>(x / MenuColumnWidth);
  auto index = static_cast<std::size_t>(y / MenuItemHeight);
  if (level >= state.levels.size()) return;
  MenuObject* menu = FindMenu(state.levels[level]);
  if (menu == nullptr || index >= menu->items.size() || !IsSelectable(menu->items[index])) return;
  state.levels.resize(level + 1);
  state.highlighted.resize(level + 1);
  Choose(state, index);
}

void MoveHighlight(OpenMenuState& state, int step) {
  MenuObject* menu = FindMenu(state.levels.back());
  if (menu == nullptr || menu->items.empty()) return;
  int count = static_cast<int>(menu->items.size());
  int at = state.highlighted.back();
  for (int tries = 0; tries < count; ++tries) {
    at = ((at < 0 && step < 0 ? count : at) + step + count) % count;
    if (!menu->items[static_cast<std::size_t>(at)].separator) break;
  }
  state.highlighted.back() = at;
}

// The menu's own handling of the user's input while it is open; true when the message was the
// menu's.
bool MenuInput(OpenMenuState& state, MSG& message) {
  if (message.hwnd == state.window) {
    MenuObject* level = FindMenu(state.levels.back());
    switch (message.message) {
      case WM_CANCELMODE:
        CloseMenu(state, std::nullopt);
        return true;
      case WM_LBUTTONUP:
        Click(state, message.lParam);
        return true;
      case WM_KEYDOWN:
        switch (message.wParam) {
          case VK_ESCAPE:
            if (state.levels.size() > 1) {
              state.levels.pop_back();
              state.highlighted.pop_back();
            } else {
              CloseMenu(state, std::nullopt);
            }
            return true;
          case VK_RETURN:
            if (level != nullptr && state.highlighted.back() >= 0) {
              Choose(state, static_cast<std::size_t>(state.highlighted.back()));
            }
            return true;
          case VK_DOWN: MoveHighlight(state, 1); return true;
          case VK_UP: MoveHighlight(state, -1); return true;
          default: return false;  // translated into the character it types
        }
      case WM_CHAR: {
        auto typed = static_cast<char>(std::toupper(static_cast<int>(message.wParam & 0xFF)));
        if (level == nullptr) return true;
        for (std::size_t index = 0; index < level->items.size(); ++index) {
          const MenuEntry& entry = level->items[index];
          if (!entry.separator && MnemonicOf(entry.text) == typed) {
            // A greyed item's letter ends the menu without a command, as Windows' menus do.
            if (IsSelectable(entry)) {
              Choose(state, index);
            } else {
              CloseMenu(state, std::nullopt);
            }
            break;
          }
        }
        return true;
      }
      case WM_PAINT:
        return false;  // the menu window paints as every window does
      default:
        return true;
    }
  }
  // A press anywhere else closes the menu; the press itself goes nowhere.
  if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
      message.message == WM_NCLBUTTONDOWN) {
    CloseMenu(state, std::nullopt);
    return true;
  }
  return false;
}

}  // namespace

LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

const MenuObject* MenuContents(HMENU handle) { return FindMenu(handle); }

POINT MenuItemPoint(std::size_t level, std::size_t index) {
  return POINT{static_cast<LONG>(level) * MenuColumnWidth + MenuColumnWidth / 2,
               static_cast<LONG>(index) * MenuItemHeight + MenuItemHeight / 2};
}

OpenMenuState* TopOpenMenu() {
  return U().openMenus.empty() ? nullptr : U().openMenus.back().get();
}

const std::vector<std::unique_ptr<OpenMenuState>>& OpenMenus() { return U().openMenus; }

void ForgetMenusOf(const ProcessState* process) {
  std::erase_if(U().openMenus, [process](const auto& menu) { return menu->process == process; });
}

void DismissMenu(OpenMenuState& menu) {
  if (menu.process != nullptr && !menu.process->ended) {
    menu.process->posted.push_back(MSG{menu.window, WM_CANCELMODE, 0, 0, 0, {0, 0}});
  }
}

}  // namespace winsim

using namespace winsim;

extern "C" {

HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name) {
  Log("LoadMenuA", {DescribeResourceName(name)});
  DWORD error = 0;
  if (TakeFault("LoadMenuA", DescribeResourceName(name), ERROR_RESOURCE_NAME_NOT_FOUND, &error)) {
    return nullptr;
  }
  std::optional<std::vector<std::uint8_t>> bytes =
      FindModuleResource(instance, res::ResType::Menu, name);
  if (!bytes) {
    SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto menu = res::parse_menu(*bytes);
  if (!menu) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return BuildMenu(menu->items);
}

HMENU WINAPI CreatePopupMenu() { return NewMenu(); }

BOOL WINAPI AppendMenuA(HMENU handle, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr) {
    SetError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuEntry entry;
  entry.separator = (flags & MF_SEPARATOR) != 0;
  entry.state = flags & StateBits;
  if (flags & MF_POPUP) {
    entry.submenu = reinterpret_cast<HMENU>(idOrPopup);
  } else {
    entry.id = static_cast<UINT>(idOrPopup);
  }
  if (!entry.separator && text != nullptr) entry.text = text;
  menu->items.push_back(entry);
  return TRUE;
}

HMENU WINAPI GetSubMenu(HMENU handle, int position) {
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) {
    return nullptr;
  }
  return menu->items[static_cast<std::size_t>(position)].submenu;
}

int WINAPI GetMenuItemCount(HMENU handle) {
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr) {
    SetError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(menu->items.size());
}

// The command of the item at a position; -1 for a popup or no item, 0 for a separator.
UINT WINAPI GetMenuItemID(HMENU handle, int position) {
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) {
    return NotFound;
  }
  const MenuEntry& entry = menu->items[static_cast<std::size_t>(position)];
  if (entry.submenu != nullptr) return NotFound;
  return entry.separator ? 0 : entry.id;
}

// The item's state flags; for a popup also MF_POPUP and its item count in the high byte.
UINT WINAPI GetMenuState(HMENU handle, UINT item, UINT flags) {
  MenuEntry* entry = FindItem(handle, item, flags);
  if (entry == nullptr) return NotFound;
  UINT state = entry->state | (entry->separator ? MF_SEPARATOR : 0);
  if (MenuObject* sub = FindMenu(entry->submenu)) {
    state |= MF_POPUP | (static_cast<UINT>(sub->items.size()) << 8);
  }
  return state;
}

// Returns the item's previous check state, or -1 when there is no such item.
DWORD WINAPI CheckMenuItem(HMENU handle, UINT item, UINT flags) {
  Log("CheckMenuItem", {HandleText(handle), std::to_string(item), Hex(flags)});
  MenuEntry* entry = FindItem(handle, item, flags);
  if (entry == nullptr) return NotFound;
  DWORD previous = entry->state & MF_CHECKED;
  entry->state = (entry->state & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
  return previous;
}

// Returns the item's previous enabled state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or -1.
BOOL WINAPI EnableMenuItem(HMENU handle, UINT item, UINT flags) {
  Log("EnableMenuItem", {HandleText(handle), std::to_string(item), Hex(flags)});
  MenuEntry* entry = FindItem(handle, item, flags);
  if (entry == nullptr) return -1;
  UINT previous = entry->state & (MF_GRAYED | MF_DISABLED);
  entry->state = (entry->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) |
                 (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

BOOL WINAPI DestroyMenu(HMENU handle) {
  Log("DestroyMenu", {HandleText(handle)});
  MenuObject* menu = FindMenu(handle);
  if (menu == nullptr) {
    SetError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  DestroyMenuTree(menu);
  return TRUE;
}

// Shows the popup menu at (x, y) and runs its loop until the user picks an item or closes it.
// The chosen command is posted to the owner as WM_COMMAND once the menu has closed (returned
// instead with TPM_RETURNCMD; nothing is posted with TPM_NONOTIFY).
BOOL WINAPI TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND owner,
                             TPMPARAMS* params) {
  Log("TrackPopupMenuEx", {HandleText(handle), Hex(flags), std::to_string(x), std::to_string(y),
                           HandleText(owner)});
  DWORD error = 0;
  if (TakeFault("TrackPopupMenuEx", ERROR_NOT_ENOUGH_MEMORY, &error)) return FALSE;
  ProcessState* process = CurrentProcess();
  Window* ownerWindow = FindWindowObject(owner);
  if (FindMenu(handle) == nullptr) {
    SetError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The exclusion record, when there is one, must say its own size (20 bytes).
  if (params != nullptr && params->cbSize != sizeof(TPMPARAMS)) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == nullptr || ownerWindow == nullptr || ownerWindow->owner != process) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (const auto& open : U().openMenus) {
    if (open->process == process) {
      SetError(ERROR_POPUP_ALREADY_ACTIVE);
      return FALSE;
    }
  }
  QuietCalls quiet;
  bool notify = (flags & TPM_NONOTIFY) == 0;
  if (notify) {
    Send(owner, WM_ENTERMENULOOP, TRUE, 0);
    Send(owner, WM_INITMENU, reinterpret_cast<WPARAM>(handle), 0);
    Send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
  }
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, 120, 200, owner,
                                nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOWNA);
  auto state = std::make_unique<OpenMenuState>();
  OpenMenuState* menu = state.get();
  menu->menu = handle;
  menu->window = window;
  menu->owner = owner;
  menu->process = process;
  menu->notify = notify;
  menu->levels = {handle};
  menu->highlighted = {-1};
  U().openMenus.push_back(std::move(state));
  ModalFrame frame;
  frame.kind = ModalFrame::Menu;
  frame.window = window;
  menu->frame = &frame;
  RunModalLoop(frame, [menu](MSG& message) { return MenuInput(*menu, message); });
  std::optional<UINT> chosen = menu->chosen;
  std::erase_if(U().openMenus, [menu](const auto& open) { return open.get() == menu; });
  DestroyWindow(window);
  if (notify && FindWindowObject(owner) != nullptr) Send(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return chosen ? static_cast<BOOL>(*chosen) : 0;
  if (chosen && notify) PostMessageA(owner, WM_COMMAND, *chosen, 0);
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(handle, flags, x, y, owner, nullptr);
}

}  // extern "C"
