// Fuzz target: any stored values (any type, any length, with or without a NUL) read at start-up.
#include <cstring>
#include <vector>

#include "core/settings_record.h"
#include "settings/settings_store.h"
#include "winsim/desktop.h"

namespace {

const char* const Names[] = {"ForceFlag",  "ClickFlag",     "ConfirmFlag",   "EjectFlag",
                             "ExitType",   "TimerFlag",     "TimerValue",    "AtFlag",
                             "AtValue",    "WarnFlag",      "WarnValue",     "BlockFlag",
                             "HotkeyFlag", "HotKey",        "RunBeforeExit", "ProgramsToRun",
                             "WarningText"};

template <std::size_t N>
void CheckEnds(const char (&field)[N]) {
  if (strnlen(field, N) == N) __builtin_trap();
}

}  // namespace

// The input is a list of records: one byte for the value (name index), one for the type, two for
// the length, then that many data bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  winsim::Desktop pc;
  const std::string key = "SOFTWARE\\Velmora\\Haltix95";
  pc.registry().createKey(HKEY_LOCAL_MACHINE, key);
  std::size_t at = 0;
  while (at + 4 <= size) {
    const char* name = Names[data[at] % std::size(Names)];
    DWORD type = data[at + 1] % 8;
    std::size_t length = (data[at + 2] | (data[at + 3] << 8)) % 1500;
    at += 4;
    length = std::min(length, size - at);
    pc.registry().set(HKEY_LOCAL_MACHINE, key, name, type,
                      std::vector<std::uint8_t>(data + at, data + at + length));
    at += length;
  }
  pc.startProbe([] {
    SettingsRecord = Settings{};
    SetDefaultSettings();
    LoadSettings();
    const Settings& s = SettingsRecord;
    CheckEnds(s.HotKey);
    CheckEnds(s.TimerValue);
    CheckEnds(s.AtValue);
    CheckEnds(s.WarnValue);
    CheckEnds(s.WarningText);
    CheckEnds(s.ProgramsToRun);
    for (const auto& slot : s.ProgramSlots) CheckEnds(slot);
    return 0;
  });
  return 0;
}
