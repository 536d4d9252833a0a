// What the list box area shows the test-facing layer: a list box's entries, its selection and the
// first entry in view, and scrolling an entry into view as the user does with the scroll bar.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform.h"

namespace winsim {

constexpr int ListBoxItemHeight = 13;  // pixels of one entry, from the top of the list's client area
constexpr int ListBoxBorder = 1;       // pixels of the WS_BORDER line on each side
constexpr int ScrollBarWidth = 16;     // a scroll bar of Windows 98's standard metrics

struct ListBoxView {
  std::vector<std::string> entries;
  int selected = -1;  // -1: none
  int top = 0;        // the first entry in view
  int horizontalExtent = 0;  // what the horizontal scroll bar scrolls over, in pixels
  int clientWidth = 0;       // the pixels of an entry in view at once
  bool horizontalBar = false;  // WS_HSCROLL and an extent wider than the client area
};

// Null when `list` is not a list box.
std::optional<ListBoxView> ListBoxOf(HWND list);
void ScrollListBoxTo(HWND list, int index);

}  // namespace winsim
