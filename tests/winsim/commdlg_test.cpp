// The open-file dialog (GetOpenFileNameA) as Windows 98 has it: the Explorer-style modal dialog
// over its owner, answered by the user, writing the chosen path into the caller's record.
#include <cstring>
#include <string>

#include "machine_test.h"
#include "winsim/file_dialog.h"
#include "winsim/machine.h"

using machine_test::MakeRecordingWindow;
using winsim::Desktop;
namespace file_dialog = winsim::file_dialog;

namespace {

constexpr DWORD RecordSize = 76;

// What one call gave back, and the state of the record afterwards.
struct Outcome {
  BOOL chosen = -1;
  DWORD error = 0xBAD;
  std::string file;
  WORD nameAt = 0xFFFF, extensionAt = 0xFFFF;
  bool ownerEnabledAfter = false;
};

// A probe that opens the dialog over a window of its own with a 260-byte buffer holding `start`.
struct Browse {
  Outcome outcome;
  HWND owner = nullptr;
  char buffer[260] = {};
  const char* filter = "All Files\0;*.*\0";
  DWORD filterIndex = 1;

  void open(Desktop& pc, const char* start, DWORD flags, DWORD size = RecordSize,
            DWORD bufferSize = sizeof buffer) {
    std::strcpy(buffer, start);
    pc.startProbe([this, flags, size, bufferSize] {
      owner = MakeRecordingWindow();
      OPENFILENAMEA record{};
      record.lStructSize = size;
      record.hwndOwner = owner;
      record.lpstrFilter = filter;
      record.nFilterIndex = filterIndex;
      record.lpstrFile = buffer;
      record.nMaxFile = bufferSize;
      record.Flags = flags;
      outcome.chosen = GetOpenFileNameA(&record);
      outcome.error = CommDlgExtendedError();
      outcome.file = buffer;
      outcome.nameAt = record.nFileOffset;
      outcome.extensionAt = record.nFileExtension;
      outcome.ownerEnabledAfter = IsWindowEnabled(owner) != FALSE;
      return 0;
    });
  }
};

void Choose(Desktop& pc, const std::string& name) {
  HWND dialog = pc.dialogs().find("Open");
  ASSERT_NE(dialog, nullptr);
  pc.user().fill(dialog, file_dialog::NameEdit, name);
  pc.user().press("Open");
}

void AddTools(Desktop& pc) {
  pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE");
  pc.files().addDocument("C:\\TOOLS\\README");
  pc.files().addFolder("C:\\TOOLS\\OLD");
}

}  // namespace

TEST(FileDialog, OpensOverItsOwnerInTheFolderOfTheBufferAndReturnsTheChosenPath) {
  Desktop pc;
  AddTools(pc);
  Browse browse;
  browse.open(pc, "C:\\TOOLS\\*.*", OFN_HIDEREADONLY);
  HWND dialog = pc.dialogs().find("Open");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(pc.window(dialog)->owner, browse.owner);
  EXPECT_FALSE(pc.window(browse.owner)->enabled);  // modal: the owner takes no input
  EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderCombo), "TOOLS");
  EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::NameEdit), "*.*");  // the name in its folder
  EXPECT_EQ(pc.foreground(), dialog);
  EXPECT_EQ(browse.outcome.chosen, -1);  // the call has not returned while the dialog is up

  Choose(pc, "C:\\TOOLS\\BACKUP.EXE");
  EXPECT_EQ(pc.dialogs().find("Open"), nullptr);
  EXPECT_EQ(browse.outcome.chosen, TRUE);
  EXPECT_EQ(browse.outcome.error, 0u);
  EXPECT_EQ(browse.outcome.file, "C:\\TOOLS\\BACKUP.EXE");
  EXPECT_EQ(browse.outcome.nameAt, 9);
  EXPECT_EQ(browse.outcome.extensionAt, 16);
  EXPECT_TRUE(browse.outcome.ownerEnabledAfter);
}

// A record without a hook or a template gets the Explorer-style dialog: its controls in the order
// of the system's template, the name in a plain edit, the controls the flags leave out hidden.
TEST(FileDialog, IsTheExplorerStyleDialogWithTheControlsTheFlagsAskFor) {
  struct Expected {
    int id;
    const char* className;
    const char* text;
    bool visible;
  };
  const auto controls = [](bool readOnlyShown) {
    return std::vector<Expected>{
        {1091, "Static", "Look &in:", true},
        {file_dialog::FolderCombo, "ComboBox", "TOOLS", true},
        {1121, "SHELLDLL_DefView", "", true},
        {1088, "Static", "", false},
        {1120, "ListBox", "", false},
        {1090, "Static", "File &name:", true},
        {file_dialog::NameEdit, "Edit", "*.*", true},
        {1089, "Static", "Files of &type:", true},
        {1136, "ComboBox", "Programs", true},
        {1040, "Button", "Open as &read-only", readOnlyShown},
        {IDOK, "Button", "&Open", true},
        {IDCANCEL, "Button", "Cancel", true},
        {1038, "Button", "&Help", false},
        {1, "ToolbarWindow32", "", true},
    };
  };
  const struct {
    DWORD flags;
    bool readOnlyShown, readOnlyChecked;
  } cases[] = {
      {OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS, false, false},  // what Browse asks for
      {0, true, false},
      {OFN_READONLY, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Desktop pc;
    AddTools(pc);
    Browse browse;
    browse.filter = "All Files\0*.*\0Programs\0*.exe\0";
    browse.filterIndex = 2;
    browse.open(pc, "C:\\TOOLS\\*.*", c.flags);
    HWND dialog = pc.dialogs().find("Open");
    ASSERT_NE(dialog, nullptr);
    std::vector<winsim::ControlInfo> shown = pc.dialogs().controls(dialog);
    std::vector<Expected> expected = controls(c.readOnlyShown);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].id);
      EXPECT_EQ(shown[i].id, expected[i].id);
      EXPECT_EQ(shown[i].className, expected[i].className);
      EXPECT_EQ(shown[i].text, expected[i].text);
      EXPECT_EQ(shown[i].visible, expected[i].visible);
      // What is hidden is out of the keyboard's way too; the template's placeholders are only hidden.
      bool placeholder = expected[i].id == 1088 || expected[i].id == 1120;
      EXPECT_EQ(shown[i].enabled, expected[i].visible || placeholder);
    }
    auto readOnly = pc.dialogs().control(dialog, 1040);
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(readOnly->checked, c.readOnlyChecked ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_TRUE(pc.dialogs().control(dialog, file_dialog::NameEdit)->focused);
    pc.user().press("Cancel");
  }
}

// The folder combo box holds the way from the drive down to the folder shown: the arrow up in it
// opens the folder above, the drive's entry is "(C:)", and a name typed then is read in the folder
// it opened. Once the drive is open, the folders below it are no longer on the way.
TEST(FileDialog, TheFolderComboBoxOpensTheFoldersAboveTheOneShown) {
  for (int ups : {1, 3}) {
    SCOPED_TRACE(ups);
    Desktop pc;
    AddTools(pc);
    Browse browse;
    browse.open(pc, "C:\\TOOLS\\OLD\\*.*", OFN_HIDEREADONLY);
    HWND dialog = pc.dialogs().find("Open");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderCombo), "OLD");
    pc.user().click(dialog, file_dialog::FolderCombo);  // drops its list
    for (int up = 1; up <= ups; ++up) pc.user().key("up");
    pc.user().key("enter");  // closes the list, the dialog stays
    if (ups == 1) {
      EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderCombo), "TOOLS");
      Choose(pc, "backup.exe");
      EXPECT_EQ(browse.outcome.file, "C:\\TOOLS\\backup.exe");
    } else {
      EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderCombo), "(C:)");  // the top stays
      pc.user().key("down");
      EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderCombo), "(C:)");
      Choose(pc, "backup.exe");
      EXPECT_EQ(browse.outcome.file, "C:\\backup.exe");
    }
  }
}

TEST(FileDialog, WhatTheUserTypesIsReadInTheDialogsFolder) {
  const struct {
    const char* typed;    // then Enter, which presses Open
    bool closes;
    const char* result;   // the buffer afterwards, or the folder the dialog shows when it stays
  } cases[] = {
      {"backup.exe", true, "C:\\TOOLS\\backup.exe"},   // a name: in the dialog's folder, as typed
      {"README", true, "C:\\TOOLS\\README"},           // no extension
      {"NEW.TXT", true, "C:\\TOOLS\\NEW.TXT"},         // nothing of that name: returned as typed
      {"D:\\OTHER\\X.EXE", true, "D:\\OTHER\\X.EXE"},  // a full path stands as given
      {"OLD", false, "OLD"},                          // a folder: the dialog goes into it
      {"*.EXE", false, "TOOLS"},                      // a pattern filters; nothing is chosen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Desktop pc;
    AddTools(pc);
    Browse browse;
    browse.open(pc, "C:\\TOOLS\\*.*", OFN_HIDEREADONLY);
    HWND dialog = pc.dialogs().find("Open");
    ASSERT_NE(dialog, nullptr);
    pc.user().fill(dialog, file_dialog::NameEdit, c.typed);
    pc.user().key("enter");
    if (c.closes) {
      EXPECT_EQ(browse.outcome.chosen, TRUE);
      EXPECT_EQ(browse.outcome.file, c.result);
    } else {
      EXPECT_EQ(pc.dialogs().find("Open"), dialog);
      EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderCombo), c.result);
      pc.user().press("Cancel");
    }
  }
}

TEST(FileDialog, CancelAndEscapeLeaveTheBufferAsItWas) {
  for (const char* how : {"Cancel", "escape"}) {
    SCOPED_TRACE(how);
    Desktop pc;
    AddTools(pc);
    Browse browse;
    browse.open(pc, "*.*", OFN_HIDEREADONLY);
    HWND dialog = pc.dialogs().find("Open");
    ASSERT_NE(dialog, nullptr);
    pc.user().fill(dialog, file_dialog::NameEdit, "C:\\TOOLS\\BACKUP.EXE");
    if (std::string(how) == "Cancel") {
      pc.user().press("Cancel");
    } else {
      pc.user().key("escape");
    }
    EXPECT_EQ(browse.outcome.chosen, FALSE);
    EXPECT_EQ(browse.outcome.error, 0u);  // a cancel is no error
    EXPECT_EQ(browse.outcome.file, "*.*");
    EXPECT_TRUE(browse.outcome.ownerEnabledAfter);
  }
}

TEST(FileDialog, AShortcutIsItsTargetUnlessTheCallerAsksForTheShortcut) {
  const struct {
    DWORD flags;
    const char* result;
  } cases[] = {
      {OFN_HIDEREADONLY, "C:\\TOOLS\\BACKUP.EXE"},
      {OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS, "C:\\WINDOWS\\DESKTOP\\Backup.lnk"},
  };
  for (const auto& c : cases) {
    Desktop pc;
    AddTools(pc);
    pc.files().addShortcut("C:\\WINDOWS\\DESKTOP\\Backup.lnk", "C:\\TOOLS\\BACKUP.EXE");
    Browse browse;
    browse.open(pc, "*.*", c.flags);
    Choose(pc, "C:\\WINDOWS\\DESKTOP\\Backup.lnk");
    EXPECT_EQ(browse.outcome.file, c.result);
  }
}

TEST(FileDialog, AFileThatMustExistIsAskedForAgain) {
  Desktop pc;
  AddTools(pc);
  Browse browse;
  browse.open(pc, "*.*", OFN_FILEMUSTEXIST);
  Choose(pc, "C:\\TOOLS\\NOPE.EXE");
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text,
            "C:\\TOOLS\\NOPE.EXE\nFile not found.\nPlease verify the correct file name was given.");
  pc.user().answer(IDOK);
  EXPECT_EQ(browse.outcome.chosen, -1);  // the dialog is still up
  Choose(pc, "C:\\TOOLS\\BACKUP.EXE");
  EXPECT_EQ(browse.outcome.file, "C:\\TOOLS\\BACKUP.EXE");
}

TEST(FileDialog, RefusesRecordsOfOtherSizesAndPathsLongerThanTheBuffer) {
  {
    Desktop pc;
    Browse browse;
    browse.open(pc, "*.*", OFN_HIDEREADONLY, 88);  // a later system's record
    EXPECT_EQ(browse.outcome.chosen, FALSE);
    EXPECT_EQ(browse.outcome.error, static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_EQ(pc.dialogs().find("Open"), nullptr);
  }
  {
    Desktop pc;
    AddTools(pc);
    Browse browse;
    browse.open(pc, "*.*", OFN_HIDEREADONLY, RecordSize, 10);
    Choose(pc, "C:\\TOOLS\\BACKUP.EXE");
    EXPECT_EQ(browse.outcome.chosen, FALSE);
    EXPECT_EQ(browse.outcome.error, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    std::memcpy(&needed, browse.buffer, sizeof needed);
    EXPECT_EQ(needed, 20);  // the path and its NUL
  }
}

TEST(FileDialog, TheCallIsLoggedWithTheRecordAsTheCallerFilledIt) {
  Desktop pc;
  Browse browse;
  browse.open(pc, "*.*", OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS);
  pc.user().press("Cancel");
  std::vector<std::string> args;
  for (const auto& call : pc.log()) {
    if (call.function == "GetOpenFileNameA") args = call.args;
  }
  ASSERT_EQ(args.size(), 9u);
  EXPECT_EQ(args[0], "76");
  EXPECT_EQ(args[3], "All Files|;*.*");
  EXPECT_EQ(args[4], "1");
  EXPECT_EQ(args[5], "*.*");
  EXPECT_EQ(args[6], "260");
  EXPECT_EQ(args[7], "0x100004");
}
