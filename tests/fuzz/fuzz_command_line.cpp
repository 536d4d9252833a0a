// Fuzz target: any command line, any bytes and length, through start-up's parse on a fresh record.
#include <cstring>
#include <vector>

#include "app/command_line.h"
#include "core/settings_record.h"
#include "winsim/desktop.h"

namespace {

// Every text field must still end inside itself after the parse.
void CheckFields() {
  const Settings& s = SettingsRecord;
  if (strnlen(s.HotKey, sizeof s.HotKey) == sizeof s.HotKey ||
      strnlen(s.TimerValue, sizeof s.TimerValue) == sizeof s.TimerValue ||
      strnlen(s.AtValue, sizeof s.AtValue) == sizeof s.AtValue ||
      strnlen(s.WarnValue, sizeof s.WarnValue) == sizeof s.WarnValue) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  winsim::Desktop pc;
  pc.registry().setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora\\Haltix95", "HotkeyFlag", "1");
  // The parse sees the text only up to its first NUL, as the program's entry hands it over.
  std::vector<char> line(data, data + size);
  line.push_back('\0');
  pc.startProbe([&] {
    SettingsRecord = Settings{};
    SetDefaultSettings();
    CharLowerA(line.data());
    LineStarts starts = LineStarts::Nothing;
    if (ParseCommandLine(line.data(), starts)) StartWhatTheLineAsks(starts);
    CheckFields();
    return 0;
  });
  while (pc.openBox()) pc.user().answer(IDOK);
  return 0;
}
