// The Run before exit dialog. The check box switches RunBeforeExit at once; OK takes the edits into
// the slots only while it is on. Browse only names a file: nothing chosen is run here.
#include "run_before_exit_dialog.h"

#include "core/dialog_controls.h"
#include "core/error_box.h"
#include "core/program_list.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "exit/run_programs.h"
#include "file_dialog.h"
#include "resource.h"

namespace {

constexpr int SlotEdits[ProgramSlotCount] = {IDC_RUNBEFORE_EDIT1, IDC_RUNBEFORE_EDIT2,
                                             IDC_RUNBEFORE_EDIT3, IDC_RUNBEFORE_EDIT4};
constexpr int BrowseButtons[ProgramSlotCount] = {IDC_RUNBEFORE_BROWSE1, IDC_RUNBEFORE_BROWSE2,
                                                 IDC_RUNBEFORE_BROWSE3, IDC_RUNBEFORE_BROWSE4};
// OK takes at most 199 characters of an edit into its slot.
constexpr int SlotEditCapacity = 200;
constexpr DWORD OpenFileRecordSize = 76;  // the record as Windows 95 defines it
constexpr DWORD BrowseFlags = OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS;  // a shortcut as itself
constexpr unsigned BrowseFileNameSize = 260;
constexpr BYTE OpenFileStructSize = 136;
constexpr unsigned OpenFilePathLimit = 127;  // the longest path the OpenFile record holds
// One pair, "All Files" and its pattern list, then the double terminator.
constexpr char BrowseFilter[] = "All Files\0;*.*\0";

// Alive for the whole run: the file dialog opens where the last choice was made.
constinit OPENFILENAMEA BrowseRecord = {};
constinit char BrowseFileName[BrowseFileNameSize] = "*.*";

void InitProgramsDialog(HWND dialog) {
  Settings& s = SettingsRecord;
  JoinProgramSlots();  // a join and a split move the entries up to the lowest slots
  SplitProgramsToRun();
  for (unsigned k = 0; k < ProgramSlotCount; ++k) {
    if (s.ProgramSlots[k][0] != '\0') SetDlgItemTextA(dialog, SlotEdits[k], s.ProgramSlots[k]);
  }
  Tick(dialog, IDC_RUNBEFORE_ON, s.RunBeforeExit != 0);
  EnableProgramControls(dialog);
}

void ToggleRunBeforeExit(HWND dialog) {
  SettingsRecord.RunBeforeExit = SettingsRecord.RunBeforeExit ? 0 : 1;
  EnableProgramControls(dialog);
}

void ApplyProgramsDialog(HWND dialog) {
  Settings& s = SettingsRecord;
  if (!s.RunBeforeExit) return;  // the edits' texts are dropped
  for (unsigned k = 0; k < ProgramSlotCount; ++k) {
    GetDlgItemTextA(dialog, SlotEdits[k], s.ProgramSlots[k], SlotEditCapacity);
  }
}

// The existence test of a chosen file. A path the OpenFile record can hold is tested by OpenFile,
// and its answer names the file. A longer one would be refused or cut there, so its attributes
// tell instead, and the path stays whole. A path longer than OK takes into a slot is given in its
// short form, which names the same file, whenever that form fits.
bool FindChosenFile(char* path, unsigned size) {
  if (TextLength(BrowseFileName) <= OpenFilePathLimit) {
    OFSTRUCT found;
    ZeroBytes(&found, sizeof found);
    found.cBytes = OpenFileStructSize;
    if (OpenFile(BrowseFileName, &found, OF_EXIST) == HFILE_ERROR) return false;
    CopyText(path, size, found.szPathName);
    return true;
  }
  DWORD attributes = GetFileAttributesA(BrowseFileName);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  CopyText(path, size, BrowseFileName);
  if (TextLength(path) >= SlotEditCapacity) {
    char shortPath[BrowseFileNameSize];
    DWORD length = GetShortPathNameA(BrowseFileName, shortPath, sizeof shortPath);
    if (length > 0 && length < SlotEditCapacity) CopyText(path, size, shortPath);
  }
  return true;
}

// A program's path with a blank is started as a command line, which the system splits at its first
// blank (C:\Program.exe before C:\Program Files\...), so it goes in quotes. Where the quotes would
// take it past what a slot holds, its short form, which has no blanks, is taken instead.
void QuoteProgramPath(char* path, unsigned size) {
  if (!HasProgramExtension(path) || !ContainsText(path, " ")) return;
  if (TextLength(path) + 2 >= SlotEditCapacity) {
    char shortPath[BrowseFileNameSize];
    DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
    if (length > 0 && length < SlotEditCapacity && !ContainsText(shortPath, " ")) {
      CopyText(path, size, shortPath);
      return;
    }
  }
  char quoted[BrowseFileNameSize + 2];
  CopyText(quoted, sizeof quoted, "\"");
  AppendText(quoted, sizeof quoted, path);
  AppendText(quoted, sizeof quoted, "\"");
  CopyText(path, size, quoted);
}

void OnProgramsCommand(HWND dialog, int id) {
  for (unsigned k = 0; k < ProgramSlotCount; ++k) {
    if (id == BrowseButtons[k]) {
      BrowseForProgram(dialog, k + 1);
      return;
    }
  }
  switch (id) {
    case IDC_RUNBEFORE_ON: ToggleRunBeforeExit(dialog); break;
    case IDOK:
      ApplyProgramsDialog(dialog);
      EndDialog(dialog, 0);
      break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: break;
  }
}

}  // namespace

void EnableProgramControls(HWND dialog) {
  bool on = SettingsRecord.RunBeforeExit != 0;
  for (int id : SlotEdits) EnableControl(dialog, id, on);
  for (int id : BrowseButtons) EnableControl(dialog, id, on);
}

void BrowseForProgram(HWND dialog, unsigned browseSlot) {
  ZeroBytes(&BrowseRecord, sizeof BrowseRecord);
  BrowseRecord.lStructSize = OpenFileRecordSize;
  BrowseRecord.hwndOwner = dialog;
  BrowseRecord.hInstance = SettingsRecord.AppInstance;
  BrowseRecord.lpstrFilter = BrowseFilter;
  BrowseRecord.nFilterIndex = 1;
  BrowseRecord.lpstrFile = BrowseFileName;
  BrowseRecord.nMaxFile = BrowseFileNameSize;
  BrowseRecord.Flags = BrowseFlags;
  if (!RunOpenFileDialog(&BrowseRecord)) return;

  char path[BrowseFileNameSize + 2];  // room for the quotes
  if (!FindChosenFile(path, sizeof path)) {
    ShowError("Cannot find file");
    return;
  }
  QuoteProgramPath(path, sizeof path);
  // OK takes at most 199 characters into a slot, and a cut path names another file or none.
  if (TextLength(path) >= SlotEditCapacity) {
    ShowError("The path of this file is longer than 199 characters. Choose a file with a shorter path.");
    return;
  }
  SetDlgItemTextA(dialog, SlotEdits[browseSlot - 1], path);  // the slot changes only on OK
}

void OpenRunBeforeExitDialog(HWND owner) {
  RunModalDialog(DLG_RUNBEFORE, owner, RunBeforeExitDialog, nullptr);
}

INT_PTR CALLBACK RunBeforeExitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitProgramsDialog(dialog); break;
    case WM_COMMAND: OnProgramsCommand(dialog, LOWORD(wParam)); break;
    case WM_CLOSE: EndDialog(dialog, 0); break;
    default: break;
  }
  return 0;
}
