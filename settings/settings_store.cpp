// The stored settings: short decimal or text values of fixed data length, read back field by field.
#include "settings_store.h"

#include "core/program_list.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "core/timer_values.h"

namespace {

constexpr const char* SettingsKey = "SOFTWARE\\Velmora\\Haltix95";
constexpr const char* ParentKey = "SOFTWARE\\Velmora";
constexpr const char* SettingsSubkey = "Haltix95";

// One stored value: a flag or number kept as decimal text, or a text field as it stands. Every value
// is written with `dataLength` bytes and read back with at most that many.
struct StoredValue {
  const char* name;
  unsigned loadPlace;  // its place in the order in which loading reads the values
  LONG* number;        // the integer field, or nullptr for a text
  char* text;
  unsigned textSize;
  unsigned dataLength;
  bool (*zeroWhen)();     // a number saved as "0" while this holds; nullptr: never
  const LONG* savedWhen;  // a value saved only while this is set; nullptr: always
};

constexpr StoredValue Number(const char* name, unsigned loadPlace, LONG& field,
                             bool (*zeroWhen)() = nullptr) {
  return {name, loadPlace, &field, nullptr, 0, ShortTextSize, zeroWhen, nullptr};
}

template <unsigned Size>
constexpr StoredValue Text(const char* name, unsigned loadPlace, char (&field)[Size],
                           unsigned dataLength = Size, const LONG* savedWhen = nullptr) {
  return {name, loadPlace, nullptr, field, Size, dataLength, nullptr, savedWhen};
}

Settings& S = SettingsRecord;

// An armed timed exit that the user ended from the tray is not armed again at the next start.
bool TimedExitAborted() { return S.TimerAborted != 0; }

// A save never stores what the next start refuses. A refused OK in Timed Exit Options leaves its
// values in the record, and a start refuses a clock time that is no time of day ("Timer not
// started (Invalid time ?)"): the clock time is then stored switched off, its text as it stands.
bool ClockTimeStoredAsOff() {
  DWORD hour, minute, second;
  return TimedExitAborted() || !SplitClockTime(S.AtValue, hour, minute, second);
}

// The countdown warning is stored only with the timed exit it warns of: a start refuses a stored
// warning without a stored timeout or clock time, and one longer than the stored timeout ("Warning
// time is bigger than timeout value"). The warning of a watch ("/p" with "/w") is part of the
// watch, and nothing of a watch is stored.
bool WarningStoredAsOff() {
  bool clockTimeStored = S.AtFlag != 0 && !ClockTimeStoredAsOff();
  if (TimedExitAborted() || (S.TimerFlag == 0 && !clockTimeStored)) return true;
  return S.TimerFlag != 0 && SecondsOrDefault(S.WarnValue, DefaultWarnSeconds) >
                                  SecondsOrDefault(S.TimerValue, DefaultTimeoutSeconds);
}

// The seventeen values, in the order in which a save writes them, each with its place in the order
// in which loading reads them (the short values first, the two long texts last). AtFlag and
// WarnFlag may be stored as "0" (above); the countdown text is saved only once the user has
// changed it. HotKey's field holds one letter, but its value has the length of the other short
// values.
constexpr StoredValue StoredValues[] = {
    Number("ClickFlag", 1, S.ClickFlag),
    Number("ConfirmFlag", 2, S.ConfirmFlag),
    Number("TimerFlag", 5, S.TimerFlag),
    Text("TimerValue", 6, S.TimerValue),
    Number("AtFlag", 7, S.AtFlag, ClockTimeStoredAsOff),
    Text("AtValue", 8, S.AtValue),
    Number("WarnFlag", 9, S.WarnFlag, WarningStoredAsOff),
    Text("WarnValue", 10, S.WarnValue),
    Number("HotkeyFlag", 12, S.HotkeyFlag),
    Text("HotKey", 13, S.HotKey, ShortTextSize),
    Number("ExitType", 4, S.ExitType),
    Number("RunBeforeExit", 14, S.RunBeforeExit),
    Text("ProgramsToRun", 15, S.ProgramsToRun),
    Text("WarningText", 16, S.WarningText, WarningTextSize, &S.WarningTextChanged),
    Number("ForceFlag", 0, S.ForceFlag),
    Number("EjectFlag", 3, S.EjectFlag),
    Number("BlockFlag", 11, S.BlockFlag),
};
constexpr unsigned StoredValueCount = sizeof StoredValues / sizeof StoredValues[0];

// Every place in the load order belongs to exactly one value.
constexpr bool LoadPlacesAreAnOrder() {
  for (unsigned place = 0; place < StoredValueCount; ++place) {
    unsigned holders = 0;
    for (const StoredValue& value : StoredValues) holders += value.loadPlace == place ? 1 : 0;
    if (holders != 1) return false;
  }
  return true;
}
static_assert(LoadPlacesAreAnOrder(), "each value needs a place of its own in the load order");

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

void LoadValue(HKEY key, const StoredValue& value) {
  char scratch[ProgramsToRunSize + 1];
  if (!QueryText(key, value.name, scratch, value.dataLength)) return;
  if (value.number != nullptr) {
    *value.number = ParseDecimal(scratch);
  } else {
    CopyText(value.text, value.textSize, scratch);  // a longer HotKey keeps its first letter
  }
}

// Writes `text` with the whole field size as data length; the bytes after its NUL are zero.
bool WriteText(HKEY key, const char* name, const char* text, unsigned dataLength) {
  char data[ProgramsToRunSize];
  ZeroBytes(data, dataLength);
  CopyText(data, dataLength, text);
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), dataLength) ==
         ERROR_SUCCESS;
}

bool SaveValue(HKEY key, const StoredValue& value) {
  if (value.number == nullptr) return WriteText(key, value.name, value.text, value.dataLength);
  char text[ShortTextSize];
  const bool zero = value.zeroWhen != nullptr && value.zeroWhen();
  FormatDecimal(text, sizeof text, zero ? 0 : *value.number);
  return WriteText(key, value.name, text, value.dataLength);
}

}  // namespace

void LoadSettings() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  for (unsigned place = 0; place < StoredValueCount; ++place) {
    for (const StoredValue& value : StoredValues) {
      if (value.loadPlace == place) LoadValue(key, value);
    }
  }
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
  // The stored list is the slots as they stand, whatever RunBeforeExit is.
  JoinProgramSlots();
  // Every write is attempted, even after one has failed.
  bool ok = true;
  for (const StoredValue& value : StoredValues) {
    if (value.savedWhen == nullptr || *value.savedWhen) ok &= SaveValue(key, value);
  }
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
