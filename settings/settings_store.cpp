// The stored settings: short decimal or text values of fixed data length, read back field by field.
#include "settings_store.h"

#include "core/program_list.h"
#include "core/settings_record.h"
#include "core/text.h"

namespace {

constexpr const char* SettingsKey = "SOFTWARE\\Velmora\\Haltix95";
constexpr const char* ParentKey = "SOFTWARE\\Velmora";
constexpr const char* SettingsSubkey = "Haltix95";

enum class Kind { Number, Text };

struct StoredValue {
  const char* name;
  Kind kind;
  LONG* number;
  char* text;
  unsigned textSize;
};

Settings& S = SettingsRecord;

// The fifteen short values, in the order in which they are read.
const StoredValue ShortValues[] = {
    {"ForceFlag", Kind::Number, &S.ForceFlag, nullptr, 0},
    {"ClickFlag", Kind::Number, &S.ClickFlag, nullptr, 0},
    {"ConfirmFlag", Kind::Number, &S.ConfirmFlag, nullptr, 0},
    {"EjectFlag", Kind::Number, &S.EjectFlag, nullptr, 0},
    {"ExitType", Kind::Number, &S.ExitType, nullptr, 0},
    {"TimerFlag", Kind::Number, &S.TimerFlag, nullptr, 0},
    {"TimerValue", Kind::Text, nullptr, S.TimerValue, ShortTextSize},
    {"AtFlag", Kind::Number, &S.AtFlag, nullptr, 0},
    {"AtValue", Kind::Text, nullptr, S.AtValue, ShortTextSize},
    {"WarnFlag", Kind::Number, &S.WarnFlag, nullptr, 0},
    {"WarnValue", Kind::Text, nullptr, S.WarnValue, ShortTextSize},
    {"BlockFlag", Kind::Number, &S.BlockFlag, nullptr, 0},
    {"HotkeyFlag", Kind::Number, &S.HotkeyFlag, nullptr, 0},
    {"HotKey", Kind::Text, nullptr, S.HotKey, HotKeySize},
    {"RunBeforeExit", Kind::Number, &S.RunBeforeExit, nullptr, 0},
};

// Reads a value of at most `capacity` bytes into `scratch` (capacity + 1 bytes) as a text: data
// stored without a NUL is cut at the capacity. False when the query fails.
bool QueryText(HKEY key, const char* name, char* scratch, DWORD capacity) {
  char data[ProgramsToRunSize];
  DWORD size = capacity;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  CopyTextPart(scratch, capacity + 1, data, size < capacity ? size : capacity);
  return true;
}

void LoadShortValue(HKEY key, const StoredValue& value) {
  char scratch[ShortTextSize + 1];
  if (!QueryText(key, value.name, scratch, ShortTextSize)) return;
  if (value.kind == Kind::Number) {
    *value.number = ParseDecimal(scratch);
  } else {
    CopyText(value.text, value.textSize, scratch);  // a longer HotKey keeps its first letter
  }
}

void LoadLongValue(HKEY key, const char* name, char* field, unsigned size) {
  char scratch[ProgramsToRunSize + 1];
  if (QueryText(key, name, scratch, size)) CopyText(field, size, scratch);
}

// Writes `text` with the whole field size as data length; the bytes after its NUL are zero.
bool WriteText(HKEY key, const char* name, const char* text, unsigned dataLength) {
  char data[ProgramsToRunSize];
  ZeroBytes(data, dataLength);
  CopyText(data, dataLength, text);
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), dataLength) ==
         ERROR_SUCCESS;
}

bool WriteNumber(HKEY key, const char* name, LONG number) {
  char text[ShortTextSize];
  FormatDecimal(text, sizeof text, number);
  return WriteText(key, name, text, ShortTextSize);
}

}  // namespace

void LoadSettings() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  for (const StoredValue& value : ShortValues) LoadShortValue(key, value);
  LoadLongValue(key, "ProgramsToRun", S.ProgramsToRun, ProgramsToRunSize);
  LoadLongValue(key, "WarningText", S.WarningText, WarningTextSize);
  RegCloseKey(key);
  if (S.RunBeforeExit) SplitProgramsToRun();
}

int SaveSettings() {
  HKEY key;
  DWORD disposition;
  char className[] = "REG_SZ";
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, SettingsKey, 0, className, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return 0;
  }
  // An armed timed exit that the user ended from the tray is not armed again at the next start.
  LONG storedAtFlag = S.TimerAborted ? 0 : S.AtFlag;
  LONG storedWarnFlag = S.TimerAborted ? 0 : S.WarnFlag;

  bool ok = true;
  ok &= WriteNumber(key, "ClickFlag", S.ClickFlag);
  ok &= WriteNumber(key, "ConfirmFlag", S.ConfirmFlag);
  ok &= WriteNumber(key, "TimerFlag", S.TimerFlag);
  ok &= WriteText(key, "TimerValue", S.TimerValue, ShortTextSize);
  ok &= WriteNumber(key, "AtFlag", storedAtFlag);
  ok &= WriteText(key, "AtValue", S.AtValue, ShortTextSize);
  ok &= WriteNumber(key, "WarnFlag", storedWarnFlag);
  ok &= WriteText(key, "WarnValue", S.WarnValue, ShortTextSize);
  ok &= WriteNumber(key, "HotkeyFlag", S.HotkeyFlag);
  ok &= WriteText(key, "HotKey", S.HotKey, ShortTextSize);
  ok &= WriteNumber(key, "ExitType", S.ExitType);
  ok &= WriteNumber(key, "RunBeforeExit", S.RunBeforeExit);
  JoinProgramSlots();
  ok &= WriteText(key, "ProgramsToRun", S.ProgramsToRun, ProgramsToRunSize);
  if (S.WarningTextChanged) ok &= WriteText(key, "WarningText", S.WarningText, WarningTextSize);
  ok &= WriteNumber(key, "ForceFlag", S.ForceFlag);
  ok &= WriteNumber(key, "EjectFlag", S.EjectFlag);
  ok &= WriteNumber(key, "BlockFlag", S.BlockFlag);
  RegCloseKey(key);
  return ok ? 1 : 0;
}

int DeleteSettings() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ParentKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return 0;
  }
  int result = RegDeleteKeyA(key, SettingsSubkey) == ERROR_SUCCESS ? 1 : 0;
  RegCloseKey(key);
  return result;
}
