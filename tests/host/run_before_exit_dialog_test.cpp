// The Run before exit dialog, driven as a user does: the switch, the four entries, Browse through
// the open-file dialog, and what the next exit then runs.
#include <string>
#include <vector>

#include "haltix_test.h"
#include "resource.h"
#include "winsim/file_dialog.h"
#include "winsim/machine.h"

using namespace haltix_test;
using winsim::App;
using winsim::Desktop;
namespace file_dialog = winsim::file_dialog;

namespace {

constexpr int Edits[] = {IDC_RUNBEFORE_EDIT1, IDC_RUNBEFORE_EDIT2, IDC_RUNBEFORE_EDIT3,
                         IDC_RUNBEFORE_EDIT4};
constexpr int BrowseButtons[] = {IDC_RUNBEFORE_BROWSE1, IDC_RUNBEFORE_BROWSE2,
                                 IDC_RUNBEFORE_BROWSE3, IDC_RUNBEFORE_BROWSE4};

// The dialog, opened from the tray icon's menu.
HWND OpenPrograms(Desktop& pc, const App& app) {
  pc.tray().rightClick(app);
  pc.user().pick("Ru&n before Exit...");
  return pc.dialogs().find(DLG_RUNBEFORE);
}

std::vector<std::string> EditTexts(Desktop& pc, HWND dialog) {
  std::vector<std::string> texts;
  for (int id : Edits) texts.push_back(pc.dialogs().text(dialog, id));
  return texts;
}

// Whether each edit and Browse button is enabled, "E" or "-", edits first.
std::string Enabled(Desktop& pc, HWND dialog) {
  std::string marks;
  for (int id : Edits) marks += pc.dialogs().control(dialog, id)->enabled ? "E" : "-";
  for (int id : BrowseButtons) marks += pc.dialogs().control(dialog, id)->enabled ? "E" : "-";
  return marks;
}

// The exit the user then performs with a click on the tray icon: what it started, in order, and
// how (the launch rule looks for ".exe" in small letters).
std::vector<std::string> ExitStarts(Desktop& pc, const App& app) {
  pc.tray().click(app);
  std::vector<std::string> lines;
  for (const auto& start : pc.files().starts()) {
    lines.push_back(start.how + " " + (start.how == "ShellExecuteExA" ? start.file : start.commandLine));
  }
  return lines;
}

// A program that runs for a second and ends.
winsim::AppSpec RunsASecond() {
  winsim::AppSpec behaviour;
  behaviour.endsAfter = std::chrono::milliseconds(1000);
  return behaviour;
}

void StoreList(Desktop& pc, const std::string& joined) {
  Store(pc, "RunBeforeExit", "1");
  Store(pc, "ProgramsToRun", joined);
}

// Browse for slot `slot` (1 to 4) and choose `path` in the open-file dialog.
void BrowseAndChoose(Desktop& pc, HWND dialog, int slot, const std::string& path) {
  pc.user().click(dialog, BrowseButtons[slot - 1]);
  HWND open = pc.dialogs().find("Open");
  ASSERT_NE(open, nullptr);
  pc.user().fill(open, file_dialog::NameEdit, path);
  pc.user().press("Open");
}

}  // namespace

TEST(RunBeforeExitDialog, TheSwitchEnablesTheEntriesAtOnceAndCancelKeepsIt) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE", RunsASecond());
  StoreList(pc, "C:\\TOOLS\\BACKUP.EXE;");
  auto app = pc.start("/h /x:s");
  HWND dialog = OpenPrograms(pc, app);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(pc.dialogs().control(dialog, IDC_RUNBEFORE_ON)->checked, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(Enabled(pc, dialog), "EEEEEEEE");
  pc.user().click(dialog, IDC_RUNBEFORE_ON);
  EXPECT_EQ(Enabled(pc, dialog), "--------");
  pc.user().press("Cancel");  // the switch is off already: Cancel does not undo it
  EXPECT_TRUE(ExitStarts(pc, app).empty());
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
}

TEST(RunBeforeExitDialog, OpeningMovesTheEntriesUpAndOkRunsThemInOrderBeforeTheExit) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\a.exe", RunsASecond());
  pc.files().addProgram("C:\\TOOLS\\C.EXE", RunsASecond());
  auto app = pc.start("/z /h /x:s");
  HWND dialog = OpenPrograms(pc, app);
  EXPECT_EQ(Enabled(pc, dialog), "--------");
  pc.user().click(dialog, IDC_RUNBEFORE_ON);
  pc.user().fill(dialog, IDC_RUNBEFORE_EDIT1, "C:\\TOOLS\\a.exe /first");
  pc.user().fill(dialog, IDC_RUNBEFORE_EDIT3, "C:\\TOOLS\\C.EXE");
  pc.user().press("OK");
  EXPECT_EQ(pc.dialogs().find(DLG_RUNBEFORE), nullptr);

  dialog = OpenPrograms(pc, app);
  EXPECT_EQ(EditTexts(pc, dialog),
            (std::vector<std::string>{"C:\\TOOLS\\a.exe /first", "C:\\TOOLS\\C.EXE", "", ""}));
  pc.user().press("Cancel");  // the entries moved up also so
  EXPECT_EQ(ExitStarts(pc, app), (std::vector<std::string>{"CreateProcessA C:\\TOOLS\\a.exe /first",
                                                      "ShellExecuteExA C:\\TOOLS\\C.EXE"}));
  EXPECT_EQ(pc.session().screensaverStarts(), 1);
}

TEST(RunBeforeExitDialog, OkTakesAtMost199CharactersAndOnlyWhileTheSwitchIsOn) {
  Desktop pc;
  auto app = pc.start("/z /h /x:s");
  HWND dialog = OpenPrograms(pc, app);
  pc.user().click(dialog, IDC_RUNBEFORE_ON);
  const std::string typed = "C:\\" + std::string(247, 'x');  // 250 characters
  pc.user().fill(dialog, IDC_RUNBEFORE_EDIT2, typed);
  pc.user().press("OK");
  dialog = OpenPrograms(pc, app);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT1), typed.substr(0, 199));

  pc.user().fill(dialog, IDC_RUNBEFORE_EDIT1, "C:\\TOOLS\\NEW.EXE");
  pc.user().click(dialog, IDC_RUNBEFORE_ON);  // off: what was typed is dropped
  pc.user().press("OK");
  pc.user().typeChar(app, 'N');  // its accelerator letter opens it too
  dialog = pc.dialogs().find(DLG_RUNBEFORE);
  pc.user().click(dialog, IDC_RUNBEFORE_ON);
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT1), typed.substr(0, 199));
}

TEST(RunBeforeExitDialog, BrowsePutsTheChosenFileIntoTheEditOnly) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE", RunsASecond());
  pc.files().addShortcut("C:\\WINDOWS\\DESKTOP\\Backup.lnk", "C:\\TOOLS\\BACKUP.EXE");
  auto app = pc.start("/z /h /x:s");
  HWND dialog = OpenPrograms(pc, app);
  pc.user().click(dialog, IDC_RUNBEFORE_ON);

  BrowseAndChoose(pc, dialog, 2, "C:\\TOOLS\\BACKUP.EXE");
  EXPECT_FALSE(pc.openBox());
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT2), "C:\\TOOLS\\BACKUP.EXE");
  // The focus is back on the Browse button that opened the file dialog.
  EXPECT_TRUE(pc.dialogs().control(dialog, IDC_RUNBEFORE_BROWSE2)->focused);
  // The next Browse opens where the last choice was made, and a shortcut is taken as itself.
  pc.user().click(dialog, IDC_RUNBEFORE_BROWSE3);
  HWND open = pc.dialogs().find("Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(pc.dialogs().text(open, file_dialog::FolderCombo), "TOOLS");
  pc.user().fill(open, file_dialog::NameEdit, "C:\\WINDOWS\\DESKTOP\\Backup.lnk");
  pc.user().press("Open");
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT3), "C:\\WINDOWS\\DESKTOP\\Backup.lnk");
  // Cancel in the file dialog changes nothing.
  pc.user().click(dialog, IDC_RUNBEFORE_BROWSE4);
  pc.user().press("Cancel");
  EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT4), "");
  EXPECT_TRUE(pc.files().starts().empty());  // nothing chosen is run by the dialog
  pc.user().press("Cancel");  // and the slots change only on OK
  EXPECT_TRUE(ExitStarts(pc, app).empty());

  // The file dialog got the record as Windows 95 defines it.
  std::vector<std::string> args;
  for (const auto& call : pc.log()) {
    if (call.function == "GetOpenFileNameA") args = call.args;
  }
  ASSERT_EQ(args.size(), 9u);
  EXPECT_EQ(args[0], "76");
  EXPECT_EQ(args[3], "All Files|;*.*");
  EXPECT_EQ(args[4], "1");
  EXPECT_EQ(args[6], "260");
  EXPECT_EQ(args[7], "0x100004");
}

TEST(RunBeforeExitDialog, TheFirstBrowseStartsFromAllFiles) {
  Desktop pc;
  auto app = pc.start("/z");
  HWND dialog = OpenPrograms(pc, app);
  pc.user().click(dialog, IDC_RUNBEFORE_ON);
  pc.user().click(dialog, IDC_RUNBEFORE_BROWSE1);
  HWND open = pc.dialogs().find("Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(pc.dialogs().text(open, file_dialog::NameEdit), "*.*");
  EXPECT_EQ(pc.window(open)->owner, dialog);
  pc.user().press("Cancel");
}

TEST(RunBeforeExitDialog, AChosenFileGoesInWholeOrInItsShortFormOrIsRefused) {
  const std::string longFolder =
      "C:\\Tools\\A-folder-whose-name-is-long-enough-to-take-the-whole-path-of-the-file-"
      "inside-it-past-what-the-record-of-OpenFile-holds";
  const std::string longer = longFolder + "\\" + std::string(70, 'd') + "\\tool.exe";
  std::string deep = "C:";
  while (deep.size() < 210) deep += "\\FOLDER" + std::to_string(deep.size() % 10);
  deep += "\\TOOL.EXE";
  const char* const TooLong =
      "The path of this file is longer than 199 characters. Choose a file with a shorter path.";
  const struct {
    std::string chosen;
    const char* box;     // null: none
    std::string shown;   // in the edit afterwards
    const char* how;     // how the next exit starts it
  } cases[] = {
      {"C:\\TOOLS\\backup.exe", nullptr, "C:\\TOOLS\\backup.exe", "CreateProcessA"},
      {"C:\\TOOLS\\missing.exe", "Cannot find file", "", ""},
      // Beyond the 127 characters of OpenFile's record: whole.
      {longFolder + "\\tool.exe", nullptr, longFolder + "\\tool.exe", "CreateProcessA"},
      // Longer than OK takes into a slot (199): its short form, which names the same file.
      {longer, nullptr, "C:\\TOOLS\\A-FOLD~1\\DDDDDD~1\\TOOL.EXE", "ShellExecuteExA"},
      {longFolder + "\\gone.exe", "Cannot find file", "", ""},
      // Longer than 199 with no shorter form (its folders' names are 8.3 already): refused, the
      // edit as it was.
      {deep, TooLong, "", ""},
  };
  ASSERT_GT(longFolder.size() + 9, 127u);
  ASSERT_LT(longFolder.size() + 9, 199u);
  ASSERT_GT(longer.size(), 199u);
  ASSERT_GT(deep.size(), 199u);
  ASSERT_LT(deep.size(), 260u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    Desktop pc;
    pc.files().addProgram("C:\\TOOLS\\backup.exe", RunsASecond());
    pc.files().addProgram(longFolder + "\\tool.exe", RunsASecond());
    pc.files().addProgram(longer, RunsASecond());
    pc.files().addProgram(deep, RunsASecond());
    auto app = pc.start("/z /h /x:s");
    HWND dialog = OpenPrograms(pc, app);
    pc.user().click(dialog, IDC_RUNBEFORE_ON);
    BrowseAndChoose(pc, dialog, 1, c.chosen);
    if (c.box != nullptr) {
      ASSERT_TRUE(pc.openBox());
      EXPECT_EQ(pc.openBox()->text, c.box);
      EXPECT_EQ(pc.openBox()->style, ErrorStyle);
      pc.user().answer(IDOK);
      EXPECT_EQ(pc.dialogs().find(DLG_RUNBEFORE), dialog);
    } else {
      EXPECT_FALSE(pc.openBox());
    }
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT1), c.shown);
    pc.user().press("OK");
    if (!c.shown.empty()) {
      EXPECT_EQ(ExitStarts(pc, app), std::vector<std::string>{c.how + (" " + c.shown)});
      ASSERT_EQ(pc.files().starts().size(), 1u);
      EXPECT_TRUE(pc.files().starts()[0].started);
    }
  }
}

// A program's path with a blank, chosen with Browse, goes in quotes: started as a command line it
// would be split at the blank, and C:\PROGRAM.EXE would start in its place. What the shell opens
// is named whole and needs none; what the user types is run as typed.
TEST(RunBeforeExitDialog, AProgramPathWithABlankFromBrowseGoesInQuotes) {
  const std::string tool = "C:\\Program Files\\Tool\\tool.exe";
  // 198 characters: in quotes it would not fit a slot, so its short form, without blanks, is taken.
  const std::string longTool = "C:\\Program Files\\" + std::string(172, 'x') + "\\tool.exe";
  const struct {
    std::string chosen;
    std::string shown;    // in the edit
    std::string started;  // how the next exit starts it, and the program file that then runs
  } cases[] = {
      {tool, "\"" + tool + "\"", "CreateProcessA \"" + tool + "\" " + tool},
      {"C:\\TOOLS\\backup.exe", "C:\\TOOLS\\backup.exe", "CreateProcessA C:\\TOOLS\\backup.exe C:\\TOOLS\\backup.exe"},
      // Capitals are no program for the launch rule: the shell opens it by its whole name.
      {"C:\\Program Files\\Tool\\SETUP.EXE", "C:\\Program Files\\Tool\\SETUP.EXE",
       "ShellExecuteExA C:\\Program Files\\Tool\\SETUP.EXE C:\\Program Files\\Tool\\SETUP.EXE"},
      {"C:\\My Documents\\to do.txt", "C:\\My Documents\\to do.txt",
       "ShellExecuteExA C:\\My Documents\\to do.txt C:\\WINDOWS\\NOTEPAD.EXE"},
      {longTool, "C:\\PROGRA~1\\XXXXXX~1\\TOOL.EXE",
       "ShellExecuteExA C:\\PROGRA~1\\XXXXXX~1\\TOOL.EXE " + longTool},
  };
  ASSERT_EQ(longTool.size(), 198u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    Desktop pc;
    pc.files().addProgram("C:\\PROGRAM.EXE", RunsASecond());
    pc.files().addProgram(tool, RunsASecond());
    pc.files().addProgram("C:\\Program Files\\Tool\\SETUP.EXE", RunsASecond());
    pc.files().addProgram("C:\\TOOLS\\backup.exe", RunsASecond());
    pc.files().addProgram(longTool, RunsASecond());
    pc.files().addProgram("C:\\WINDOWS\\NOTEPAD.EXE", RunsASecond());
    pc.files().addDocument("C:\\My Documents\\to do.txt", "C:\\WINDOWS\\NOTEPAD.EXE");
    auto app = pc.start("/z /h /x:s");
    HWND dialog = OpenPrograms(pc, app);
    pc.user().click(dialog, IDC_RUNBEFORE_ON);
    BrowseAndChoose(pc, dialog, 1, c.chosen);
    EXPECT_FALSE(pc.openBox());
    EXPECT_EQ(pc.dialogs().text(dialog, IDC_RUNBEFORE_EDIT1), c.shown);
    pc.user().press("OK");
    pc.tray().click(app);
    auto starts = pc.files().starts();
    ASSERT_EQ(starts.size(), 1u);
    const auto& start = starts[0];
    EXPECT_EQ(start.how + " " + (start.how == "ShellExecuteExA" ? start.file : start.commandLine) +
                  " " + start.program,
              c.started);
    EXPECT_TRUE(start.started);
  }

  // Typed, the same path is run as typed: split at its blank, as the system does.
  Desktop pc;
  pc.files().addProgram("C:\\PROGRAM.EXE", RunsASecond());
  pc.files().addProgram(tool, RunsASecond());
  auto app = pc.start("/z /h /x:s");
  HWND dialog = OpenPrograms(pc, app);
  pc.user().click(dialog, IDC_RUNBEFORE_ON);
  pc.user().fill(dialog, IDC_RUNBEFORE_EDIT1, tool);
  pc.user().press("OK");
  pc.tray().click(app);
  ASSERT_EQ(pc.files().starts().size(), 1u);
  EXPECT_EQ(pc.files().starts()[0].commandLine, tool);
  EXPECT_EQ(pc.files().starts()[0].program, "C:\\PROGRAM.EXE");
}
