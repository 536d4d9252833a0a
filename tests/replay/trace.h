// The trace of a session on winsim: after each step, the program's windows front first, its icon,
// its hotkeys, its stored values and the exits performed so far, as tests/replay/FORMAT.md writes
// them. The Wine replayer prints the same lines from the real program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winsim/desktop.h"

namespace replay {

// The program's key, where its settings are stored.
inline constexpr const char* ProgramKey = "SOFTWARE\\Velmora\\Haltix95";

// A text as scripts and traces write it: C escapes for the backslash, the quote, control bytes and
// bytes above 0x7E; Unescape reads it back (nullopt: a bad escape).
std::string Escape(const std::string& text);
std::optional<std::string> Unescape(const std::string& text);
std::string Hex(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> FromHex(const std::string& text);

// A hotkey as scripts and traces name it: "ctrl+alt+X", a key outside A-Z and 0-9 as "0xNN".
std::string HotkeyName(UINT modifiers, UINT key);

class Tracer {
 public:
  explicit Tracer(winsim::Desktop& desktop) : pc(desktop) {}

  // The trace block of the step `line`: "== line" and the state after it. `copies` are every copy
  // started (ended ones included); `primary` the one whose icon shows.
  std::string After(const std::string& line, const std::vector<const winsim::App*>& copies,
                    const winsim::App* primary);

 private:
  winsim::Desktop& pc;
  // The exits seen so far, by name, and how many of each record of winsim they came from.
  std::vector<std::string> exits;
  std::size_t exitRequestsSeen = 0, powerRequestsSeen = 0, programStartsSeen = 0;
  int screensaversSeen = 0;

  std::string Windows(const std::vector<const winsim::App*>& copies);
  std::string Hotkeys(const std::vector<const winsim::App*>& copies);
  std::string Stored();
  std::string Exits();
};

}  // namespace replay
