// Programs run before exit: a command line is started as a process, anything else is opened by the
// shell; each is waited for before the next.
#include "run_programs.h"

#include "core/settings_record.h"
#include "core/text.h"

namespace {

constexpr DWORD StartupInfoSize = 68;
constexpr DWORD ShellExecuteInfoSize = 60;
constexpr const char* ProgramExtensions[] = {".com", ".exe", ".bat", ".pif", ".cmd"};

}  // namespace

bool HasProgramExtension(const char* entry) {
  for (const char* extension : ProgramExtensions) {
    if (ContainsText(entry, extension)) return true;
  }
  return false;
}

void StartProgramAndWait(const char* entry) {
  if (entry[0] == '\0') return;
  STARTUPINFOA startup;
  ZeroBytes(&startup, sizeof startup);
  startup.cb = StartupInfoSize;
  PROCESS_INFORMATION started;
  ZeroBytes(&started, sizeof started);
  // The platform may write into the command line, so it gets a copy of the slot.
  char commandLine[ProgramSlotSize];
  CopyText(commandLine, sizeof commandLine, entry);
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
}

void ShellExecuteAndWait(const char* entry) {
  if (entry[0] == '\0') return;
  SHELLEXECUTEINFOA info;
  ZeroBytes(&info, sizeof info);
  info.cbSize = ShellExecuteInfoSize;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = SettingsRecord.MainWindow;
  info.lpFile = entry;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return;
  if (info.hProcess == nullptr) return;
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
}

void RunProgram(const char* entry) {
  if (HasProgramExtension(entry)) {
    StartProgramAndWait(entry);
  } else {
    ShellExecuteAndWait(entry);
  }
}

void RunProgramsBeforeExit() {
  for (const char* slot : SettingsRecord.ProgramSlots) RunProgram(slot);
}
