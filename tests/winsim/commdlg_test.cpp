// The open-file dialog (GetOpenFileNameA) as Windows 98 has it: a modal dialog over its owner,
// answered by the user, writing the chosen path into the caller's record.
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

  void open(Desktop& pc, const char* start, DWORD flags, DWORD size = RecordSize,
            DWORD bufferSize = sizeof buffer) {
    std::strcpy(buffer, start);
    pc.startProbe([this, flags, size, bufferSize] {
      owner = MakeRecordingWindow();
      OPENFILENAMEA record{};
      record.lStructSize = size;
      record.hwndOwner = owner;
      record.lpstrFilter = "All Files\0;*.*\0";
      record.nFilterIndex = 1;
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
  EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderText), "C:\\TOOLS");
  EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::NameEdit), "C:\\TOOLS\\*.*");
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
      {"OLD", false, "C:\\TOOLS\\OLD"},                // a folder: the dialog goes into it
      {"*.EXE", false, "C:\\TOOLS"},                   // a pattern filters; nothing is chosen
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
      EXPECT_EQ(pc.dialogs().text(dialog, file_dialog::FolderText), c.result);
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
