// Dialog and menu templates of the tests' own, written as a resource compiler writes them (the
// classic DIALOG and MENU formats), for probes to open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winsim/desktop.h"

namespace templates {

struct Item {
  unsigned atom;  // 0x80 Button, 0x81 Edit, 0x82 Static
  int id;
  std::string text;
  DWORD style;  // WS_CHILD | WS_VISIBLE are added
};

inline constexpr unsigned Button = 0x80, Edit = 0x81, Static = 0x82;

class Bytes {
 public:
  void word(unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  void dword(DWORD value) {
    word(value & 0xFFFF);
    word(value >> 16);
  }
  void text(const std::string& chars) {
    for (char c : chars) word(static_cast<unsigned char>(c));
    word(0);
  }
  void align() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
  }
  std::vector<std::uint8_t> bytes;
};

// A DIALOG template: popup with caption and system menu, the style given, no font.
inline std::vector<std::uint8_t> Dialog(const std::string& caption, DWORD style,
                                        const std::vector<Item>& items) {
  Bytes out;
  out.dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | style);
  out.dword(0);
  out.word(static_cast<unsigned>(items.size()));
  out.word(0), out.word(0), out.word(160), out.word(100);
  out.word(0), out.word(0);  // no menu, the system's dialog class
  out.text(caption);
  int row = 0;
  for (const Item& item : items) {
    out.align();
    out.dword(WS_CHILD | WS_VISIBLE | item.style);
    out.dword(0);
    out.word(5), out.word(static_cast<unsigned>(5 + 16 * row++)), out.word(60), out.word(14);
    out.word(static_cast<unsigned>(item.id) & 0xFFFF);
    out.word(0xFFFF), out.word(item.atom);
    out.text(item.text);
    out.word(0);  // no creation data
  }
  return out.bytes;
}

struct MenuLine {
  std::string text;  // empty with id 0: a separator
  unsigned id = 0;
  unsigned flags = 0;  // MF_GRAYED, MF_CHECKED
  std::vector<MenuLine> items;  // a popup's items
};

inline void WriteMenu(Bytes& out, const std::vector<MenuLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MenuLine& line = lines[i];
    unsigned flags = line.flags | (line.items.empty() ? 0 : MF_POPUP) |
                     (i + 1 == lines.size() ? 0x80 : 0);
    out.word(flags);
    if (line.items.empty()) out.word(line.id);
    out.text(line.text);
    if (!line.items.empty()) WriteMenu(out, line.items);
  }
}

// A MENU template: its one popup "&Popup" holds the lines.
inline std::vector<std::uint8_t> Menu(const std::vector<MenuLine>& lines) {
  Bytes out;
  out.word(0), out.word(0);  // version, header size
  WriteMenu(out, {MenuLine{"&Popup", 0, 0, lines}});
  return out.bytes;
}

}  // namespace templates
