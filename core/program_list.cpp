// The four program slots and their joined form: "entry;entry;..." in slot order.
#include "program_list.h"

#include "core/settings_record.h"
#include "core/text.h"

void JoinProgramSlots() {
  Settings& s = SettingsRecord;
  s.ProgramsToRun[0] = '\0';
  for (const char* slot : s.ProgramSlots) {
    if (slot[0] == '\0') continue;
    AppendText(s.ProgramsToRun, ProgramsToRunSize, slot);
    AppendText(s.ProgramsToRun, ProgramsToRunSize, ";");
  }
}

void SplitProgramsToRun() {
  Settings& s = SettingsRecord;
  for (char* slot : s.ProgramSlots) slot[0] = '\0';
  const char* cursor = s.ProgramsToRun;
  for (char* slot : s.ProgramSlots) {
    while (*cursor == ';') ++cursor;
    if (*cursor == '\0') return;
    unsigned length = 0;
    while (cursor[length] != '\0' && cursor[length] != ';') ++length;
    CopyTextPart(slot, ProgramSlotSize, cursor, length);  // a longer entry is cut at the slot
    cursor += length;
  }
}
