// The file dialog's library behind Browse: loaded when Browse first needs it and kept, and a
// clear error box when it cannot be had.
#include <string>

#include "haltix_test.h"
#include "resource.h"
#include "winsim/file_dialog.h"
#include "winsim/machine.h"

using namespace haltix_test;
using winsim::App;
using winsim::Desktop;
namespace file_dialog = winsim::file_dialog;

namespace {

constexpr char LibraryMissing[] = "Cannot load COMDLG32.DLL for the file dialog";

// The Run before exit dialog, opened from the tray icon's menu with its switch on.
HWND OpenPrograms(Desktop& pc, const App& app) {
  pc.tray().rightClick(app);
  pc.user().pick("Ru&n before Exit...");
  HWND dialog = pc.dialogs().find(DLG_RUNBEFORE);
  pc.user().click(dialog, IDC_RUNBEFORE_ON);
  return dialog;
}

// How often the program called `function` (with `argument` first, when given). Which libraries a
// process holds shows nowhere on screen; its load and free calls tell.
int CallCount(const Desktop& pc, const std::string& function, const std::string& argument = "") {
  int count = 0;
  for (const auto& call : pc.log()) {
    if (call.function != function) continue;
    if (argument.empty() || (!call.args.empty() && call.args[0] == argument)) ++count;
  }
  return count;
}

}  // namespace

TEST(FileDialogLibrary, IsLoadedOnTheFirstBrowseAndKeptForTheRestOfTheRun) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE");
  auto app = pc.start("/z");
  HWND dialog = OpenPrograms(pc, app);
  EXPECT_EQ(CallCount(pc, "LoadLibraryA"), 0);  // start-up and the dialog itself load nothing

  for (int browse = 1; browse <= 3; ++browse) {
    SCOPED_TRACE(browse);
    pc.user().click(dialog, IDC_RUNBEFORE_BROWSE1);
    HWND open = pc.dialogs().find("Open");
    ASSERT_NE(open, nullptr);
    if (browse == 2) {
      pc.user().fill(open, file_dialog::NameEdit, "C:\\TOOLS\\BACKUP.EXE");
      pc.user().press("Open");
    } else {
      pc.user().press("Cancel");
    }
  }
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT1), "C:\\TOOLS\\BACKUP.EXE");
  pc.user().press("OK");
  // A Browse in a dialog opened again uses the library kept from before.
  pc.tray().rightClick(app);
  pc.user().pick("Ru&n before Exit...");
  dialog = pc.dialogs().find(DLG_RUNBEFORE);
  pc.user().click(dialog, IDC_RUNBEFORE_BROWSE2);
  ASSERT_NE(pc.dialogs().find("Open"), nullptr);
  pc.user().press("Cancel");

  EXPECT_EQ(CallCount(pc, "LoadLibraryA"), 1);
  EXPECT_EQ(CallCount(pc, "LoadLibraryA", "comdlg32.dll"), 1);
  EXPECT_EQ(CallCount(pc, "FreeLibrary"), 0);
  EXPECT_EQ(CallCount(pc, "GetOpenFileNameA"), 4);
}

TEST(FileDialogLibrary, ThatCannotBeHadIsReportedAndTheNextBrowseTriesAgain) {
  const struct {
    const char* fails;  // the call that fails once
    const char* argument;
    DWORD error;
    int freed;  // libraries given back after the failure: what was loaded and is of no use
  } cases[] = {
      {"LoadLibraryA", "comdlg32.dll", ERROR_MOD_NOT_FOUND, 0},      // the library is missing
      {"GetProcAddress", "GetOpenFileNameA", ERROR_PROC_NOT_FOUND, 1},  // it lacks the dialog
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fails);
    Desktop pc;
    pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE");
    pc.faults().fail(c.fails).onlyFor(c.argument).times(1).withError(c.error);
    auto app = pc.start("/z");
    HWND dialog = OpenPrograms(pc, app);
    pc.user().fill(dialog, IDC_RUNBEFORE_EDIT3, "C:\\TOOLS\\OLD.EXE");

    pc.user().click(dialog, IDC_RUNBEFORE_BROWSE3);
    EXPECT_EQ(pc.dialogs().find("Open"), nullptr);
    ASSERT_TRUE(pc.openBox());
    EXPECT_EQ(pc.openBox()->text, LibraryMissing);
    EXPECT_EQ(pc.openBox()->caption, std::nullopt);
    EXPECT_EQ(pc.openBox()->style, ErrorStyle);
    pc.user().answer(IDOK);
    EXPECT_EQ(pc.dialogs().find(DLG_RUNBEFORE), dialog);
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT3), "C:\\TOOLS\\OLD.EXE");
    EXPECT_EQ(CallCount(pc, "FreeLibrary"), c.freed);

    pc.user().click(dialog, IDC_RUNBEFORE_BROWSE3);
    HWND open = pc.dialogs().find("Open");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(pc.openBox());
    pc.user().fill(open, file_dialog::NameEdit, "C:\\TOOLS\\BACKUP.EXE");
    pc.user().press("Open");
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT3), "C:\\TOOLS\\BACKUP.EXE");
    EXPECT_EQ(CallCount(pc, "LoadLibraryA", "comdlg32.dll"), 2);
    EXPECT_EQ(CallCount(pc, "FreeLibrary"), c.freed);  // the library that works is kept
  }
}
