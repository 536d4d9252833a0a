/*
 * Renders the state of a simulated desktop as text, one block for each step of a session.
 * Tracer::After joins the parts: windows, tray icon, hotkeys, stored values and exits. Those
 * before the exits are read afresh from the desktop at each call, while exits pile up in the
 * Tracer, whose counters mark how far each of the desktop's records has been read. One Tracer must
 * therefore follow a session from start to end. The free functions hold the text forms, and the
 * two that read text back return nullopt on malformed input.
 */
#include "trace.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace replay {

namespace {

std::string Quoted(const std::string& text) { return "\"" + Escape(text) + "\""; }

// Changes ASCII letters only, whatever the locale, so the sort order in Stored is the same on
// every machine.
std::string Upper(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Items of a submenu follow their parent directly, two spaces deeper for each level of recursion.
void MenuItems(const std::vector<winsim::MenuItemInfo>& items, const std::string& indent,
               std::string& out) {
  for (const winsim::MenuItemInfo& item : items) {
    if (item.separator) {
      out += indent + "----\n";
      continue;
    }
    out += indent + Quoted(item.text);
    if (item.checked) out += " [checked]";
    if (item.grayed) out += " [greyed]";
    out += "\n";
    MenuItems(item.items, indent + "  ", out);
  }
}

std::string Control(const winsim::ControlInfo& control) {
  std::string line = "    " + control.className + " " + std::to_string(control.id) + " " +
                     Quoted(control.text);
  // The button type is a number in the low style bits, not a set of flags, so it is masked and
  // compared whole. BS_AUTOCHECKBOX (3) shares a bit with BS_DEFPUSHBUTTON (1) and would pass a
  // plain bit test.
  if (control.className == "Button" && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    line += " [default]";
  }
  if (control.checked == BST_CHECKED) line += " [checked]";
  if (!control.visible) line += " [hidden]";
  if (!control.enabled) line += " [disabled]";
  if (control.focused) line += " [focus]";
  return line + "\n";
}

// The windows of the program's running copies, children included.
std::set<HWND> WindowsOf(const std::vector<const winsim::App*>& copies) {
  std::set<HWND> windows;
  for (const winsim::App* copy : copies) {
    if (copy == nullptr || copy->ended()) continue;
    for (HWND window : copy->windows()) windows.insert(window);
  }
  return windows;
}

}  // namespace

std::string Escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, a byte such as 0xE9 would be negative and print as ffffffe9; unsigned
    // it gives \xe9.
    auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte > 0x7E) {
          char code[8];
          // Two digits are written even for small values, because Unescape reads exactly two: \x01
          // followed by the text "2" stays unambiguous.
          std::snprintf(code, sizeof code, "\\x%02x", byte);
          out += code;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    // Moves on to the character after the backslash; a backslash that ends the text is refused.
    if (++at == text.size()) return std::nullopt;
    switch (text[at]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Here at stands on the x, so both digits must lie inside the text: \x4 has size 3 and at
        // + 2 is 3, which is refused.
        if (at + 2 >= text.size()) return std::nullopt;
        int high = HexDigit(text[at + 1]), low = HexDigit(text[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Skips the digits; the loop's own increment then leaves the second one behind.
        at += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t byte : bytes) {
    out += Digits[byte >> 4];
    out += Digits[byte & 15];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> FromHex(const std::string& text) {
  // An even length also keeps text[at + 1] in range below. Empty text is valid and gives an empty
  // vector.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = 0; at < text.size(); at += 2) {
    int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::string HotkeyName(UINT modifiers, UINT key) {
  std::string name;
  if (modifiers & MOD_CONTROL) name += "ctrl+";
  if (modifiers & MOD_ALT) name += "alt+";
  if (modifiers & MOD_SHIFT) name += "shift+";
  if (modifiers & 0x0008) name += "win+";
  // Virtual key codes of letters and digits equal their upper-case ASCII codes. Lower-case codes
  // are other keys: 0x61 is numpad 1, not "a", and prints as 0x61.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    name += static_cast<char>(key);
  } else {
    char code[16];
    std::snprintf(code, sizeof code, "0x%02x", key);
    name += code;
  }
  return name;
}

std::string Tracer::After(const std::string& line, const std::vector<const winsim::App*>& copies,
                          const winsim::App* primary) {
  std::string out = "== " + line + "\n" + Windows(copies);
  std::optional<winsim::TrayIcon> icon;
  if (primary != nullptr && !primary->ended()) icon = pc.tray().iconOf(*primary);
  out += icon ? "  icon " + icon->icon + " " + Quoted(icon->tip) + "\n" : "  icon none\n";
  out += Hotkeys(copies) + Stored() + Exits();
  return out;
}

// The program's visible top-level windows in the z-order, front first; the open popup menu in its
// place.
std::string Tracer::Windows(const std::vector<const winsim::App*>& copies) {
  std::set<HWND> ours = WindowsOf(copies);
  std::optional<winsim::OpenMenu> menu = pc.openMenu();
  // The menu's window must be in the set, or the filter in the z-order walk would drop it.
  if (menu) ours.insert(menu->window);
  HWND any = nullptr;
  for (HWND window : ours) {
    std::optional<winsim::WindowInfo> info = pc.window(window);
    // The walk needs a top-level window to start from, since GetWindow stays among siblings and a
    // child would lead only through its parent's children. Which one is taken does not matter, as
    // GW_HWNDFIRST goes to the front.
    if (info && info->parent == nullptr) any = window;
  }
  std::string out;
  if (any == nullptr) return out;
  for (HWND window = GetWindow(any, GW_HWNDFIRST); window != nullptr;
       window = GetWindow(window, GW_HWNDNEXT)) {
    std::optional<winsim::WindowInfo> info = pc.window(window);
    // The walk also meets windows of other programs and hidden ones.
    if (!ours.count(window) || !info || !info->visible || info->parent != nullptr) continue;
    if (menu && window == menu->window) {
      out += "  window menu\n";
      MenuItems(menu->items, "    ", out);
      continue;
    }
    out += "  window " + Quoted(info->title) + " (" + info->className + ")\n";
    for (const winsim::ControlInfo& control : pc.dialogs().controls(window)) out += Control(control);
  }
  return out;
}

std::string Tracer::Hotkeys(const std::vector<const winsim::App*>& copies) {
  std::set<HWND> ours = WindowsOf(copies);
  std::string out;
  for (const winsim::Desktop::Hotkey& hotkey : pc.hotkeys()) {
    if (ours.count(hotkey.owner)) out += " " + HotkeyName(hotkey.modifiers, hotkey.key);
  }
  return "  hotkey" + (out.empty() ? std::string(" none") : out) + "\n";
}

std::string Tracer::Stored() {
  std::vector<std::string> names = pc.registry().valueNames(HKEY_LOCAL_MACHINE, ProgramKey);
  // Sorting makes the trace independent of the order in which the registry lists its values.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  std::string out;
  for (const std::string& name : names) {
    std::optional<winsim::RegistryValue> value = pc.registry().get(HKEY_LOCAL_MACHINE, ProgramKey, name);
    if (!value) continue;
    const std::vector<std::uint8_t>& data = value->data;
    out += " " + name + "=";
    auto nul = std::find(data.begin(), data.end(), 0);
    // The text stops at the first nul but the size counts all bytes: "ab" with its nul prints as
    // sz:"ab"/3. A string without a nul falls through to the hex form.
    if (value->type == REG_SZ && nul != data.end()) {
      out += "sz:" + Quoted(std::string(data.begin(), nul)) + "/" + std::to_string(data.size());
    } else if (value->type == REG_DWORD && data.size() == 4) {
      // Little-endian: bytes 01 02 00 00 give 513. The cast keeps a top byte of 0x80 or more from
      // shifting into the sign bit of an int.
      std::uint32_t number = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
      out += "dword:" + std::to_string(number);
    } else {
      out += "type" + std::to_string(value->type) + ":" + Hex(data);
    }
  }
  return "  stored" + (out.empty() ? std::string(" none") : out) + "\n";
}

// The exits performed since the last trace, each kind of record in turn (a step performs one exit
// at most, so that the order within a step does not matter).
std::string Tracer::Exits() {
  std::vector<winsim::ExitRequest> requests = pc.session().exitRequests();
  for (; exitRequestsSeen < requests.size(); ++exitRequestsSeen) {
    UINT flags = requests[exitRequestsSeen].flags & ~static_cast<UINT>(EWX_FORCE);
    // Tested from the most specific down, so a request with both EWX_SHUTDOWN and EWX_POWEROFF
    // counts once, as poweroff.
    if (flags & EWX_POWEROFF) {
      exits.push_back("poweroff");
    } else if (flags & EWX_REBOOT) {
      exits.push_back("reboot");
    } else if (flags & EWX_SHUTDOWN) {
      exits.push_back("shutdown");
    } else {
      // EWX_LOGOFF is zero and has no bit to test, so it is what remains.
      exits.push_back("logoff");
    }
  }
  std::size_t powers = pc.session().powerRequests().size();
  for (; powerRequestsSeen < powers; ++powerRequestsSeen) exits.push_back("standby");
  for (; screensaversSeen < pc.session().screensaverStarts(); ++screensaversSeen) exits.push_back("screensaver");
  // The 16-bit launcher names the entry point it calls; any other program started by WinExec is
  // the shell started anew.
  std::vector<winsim::ProgramStart> starts = pc.files().starts();
  for (; programStartsSeen < starts.size(); ++programStartsSeen) {
    const winsim::ProgramStart& start = starts[programStartsSeen];
    // Other kinds of start are passed over, yet still counted as seen.
    if (start.how != "WinExec") continue;
    // The longer name comes first because it contains the shorter one, which would otherwise match
    // both.
    if (start.commandLine.find("CallExitWindowsExec") != std::string::npos) {
      exits.push_back("ms-dos");
    } else if (start.commandLine.find("CallExitWindows") != std::string::npos) {
      exits.push_back("restart-windows");
    } else {
      exits.push_back("restart-shell");
    }
  }
  std::string out;
  // Prints the whole list, so an exit from an early step appears again in each later block.
  for (const std::string& exit : exits) out += " " + exit;
  return "  exits" + (out.empty() ? std::string(" none") : out) + "\n";
}

}  // namespace replay
