// Menus (user_menus.cpp): the menus the programs hold and the popup menus open on screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace winsim {

struct ModalFrame;

struct MenuEntry {
  std::string text;
  UINT id = 0;
  UINT state = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED
  bool separator = false;
  HMENU submenu = nullptr;
};

struct MenuObject {
  std::vector<MenuEntry> items;
  bool destroyed = false;
};

// A popup menu on screen: the window of class "#32768" that TrackPopupMenuEx shows.
struct OpenMenuState {
  HMENU menu = nullptr;
  HWND window = nullptr;
  HWND owner = nullptr;
  ProcessState* process = nullptr;
  ModalFrame* frame = nullptr;
  bool notify = true;                // the owner is told (WM_INITMENUPOPUP ...): no TPM_NONOTIFY
  std::vector<HMENU> levels;         // the menu, then the popups opened in it, side by side
  std::vector<int> highlighted;      // per level: the item the arrows are on, or -1
  std::optional<UINT> chosen;
};

// Where the menu window shows an item: each open level is a column of items, left to right, in
// the window's client coordinates.
constexpr int MenuColumnWidth = 120;
constexpr int MenuItemHeight = 18;
// The middle of the item at `index` of the open level `level`, where a click on it lands.
POINT MenuItemPoint(std::size_t level, std::size_t index);

const MenuObject* MenuContents(HMENU handle);
OpenMenuState* TopOpenMenu();
// Every popup menu open now, the oldest first.
const std::vector<std::unique_ptr<OpenMenuState>>& OpenMenus();
// Closes a popup menu without a choice (the user clicked elsewhere).
void DismissMenu(OpenMenuState& menu);
// The process has ended: its popup menus are gone.
void ForgetMenusOf(const ProcessState* process);

}  // namespace winsim
