// The Registry and Shortcut dialogs and the About box, used as a person uses them: opened by their
// menu commands, answered with clicks and keys, judged by what the registry, the shell, the screen
// and the boxes show afterwards.
#include <algorithm>

#include "haltix_test.h"
#include "resource.h"

using namespace haltix_test;
using winsim::App;
using winsim::Desktop;
using winsim::Fault;

namespace {

const std::string RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string PoliciesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const std::string AutorunName = "Haltix 95/98";

// The program where users put it: in a folder whose path has blanks.
const std::string InstalledFolder = "C:\\Program Files\\Haltix 95";
const std::string InstalledPath = InstalledFolder + "\\Haltix95.exe";

constexpr UINT DoneStyle = MB_ICONINFORMATION | MB_SETFOREGROUND;
constexpr UINT FailedStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

App StartInstalled(Desktop& pc, const std::string& options) {
  pc.files().addFolder("C:\\Program Files");
  pc.files().addFolder(InstalledFolder);
  pc.files().addProgram(InstalledPath);
  return pc.startWithFullLine("\"" + InstalledPath + "\" " + options);
}

HWND MainWindowOf(Desktop& pc) { return pc.findWindow("Haltix95", "Haltix95"); }

// The tray menu's item for the command, picked as a user does; the dialog it opens.
HWND Open(Desktop& pc, const App& app, unsigned command, const std::string& title) {
  const char* item = command == CMD_SETTINGS ? "C&hange Settings..."
                     : command == CMD_SHORTCUT ? "Create &Shortcut..."
                                               : "&About...";
  pc.tray().rightClick(app);
  pc.user().pick(item);
  HWND dialog = pc.dialogs().find(title);
  EXPECT_NE(dialog, nullptr) << "no dialog " << title << "\n" << pc.screen();
  return dialog;
}

UINT Checked(Desktop& pc, HWND dialog, int id) {
  auto control = pc.dialogs().control(dialog, id);
  return control ? control->checked : 99;
}

// The box the last OK brought, and the beep just before it; the box is answered.
struct Outcome {
  std::string text;
  std::optional<std::string> caption;
  UINT style = 0;
  UINT beep = 0;
};

Outcome AnswerOutcome(Desktop& pc) {
  Outcome outcome;
  auto box = pc.openBox();
  EXPECT_TRUE(box) << "no box\n" << pc.screen();
  if (!box) return outcome;
  auto beeps = pc.beeps();
  outcome = {box->text, box->caption, box->style, beeps.empty() ? 0u : beeps.back()};
  pc.user().answer(IDOK);
  return outcome;
}

void ExpectDone(Desktop& pc, const std::string& text) {
  Outcome outcome = AnswerOutcome(pc);
  EXPECT_EQ(outcome.text, text);
  EXPECT_EQ(outcome.caption, std::optional<std::string>("Ok"));
  EXPECT_EQ(outcome.style, DoneStyle);
  EXPECT_EQ(outcome.beep, static_cast<UINT>(MB_ICONEXCLAMATION));  // the reverse of the icon
}

void ExpectFailed(Desktop& pc, const std::string& text) {
  Outcome outcome = AnswerOutcome(pc);
  EXPECT_EQ(outcome.text, text);
  EXPECT_EQ(outcome.caption, std::nullopt);
  EXPECT_EQ(outcome.style, FailedStyle);
  EXPECT_EQ(outcome.beep, static_cast<UINT>(MB_ICONASTERISK));
}

std::optional<winsim::RegistryValue> Autorun(Desktop& pc) {
  return pc.registry().get(HKEY_LOCAL_MACHINE, RunKey, AutorunName);
}

std::optional<winsim::RegistryValue> Policy(Desktop& pc, const std::string& name) {
  return pc.registry().get(HKEY_CURRENT_USER, PoliciesKey, name);
}

// A Windows 98 machine has the Run key and the current user's Explorer policies key.
void StandardKeys(Desktop& pc) {
  pc.registry().createKey(HKEY_LOCAL_MACHINE, RunKey);
  pc.registry().createKey(HKEY_CURRENT_USER, PoliciesKey);
}

}  // namespace

// ---- The Registry dialog ----

TEST(RegistryDialog, OkAtOnceClosesSilentlyAndTouchesNothing) {
  Desktop pc;
  StandardKeys(pc);
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
  EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_NOCHANGE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_SAVE), static_cast<UINT>(BST_UNCHECKED));
  int callsBefore = pc.registry().callCount();
  pc.user().press("OK");
  EXPECT_EQ(pc.dialogs().find("Registry"), nullptr);
  EXPECT_EQ(pc.registry().callCount(), callsBefore);
  EXPECT_FALSE(pc.openBox());
  EXPECT_TRUE(pc.beeps().empty());
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, SettingsKey));
}

TEST(RegistryDialog, SaveStoresTheSettingsAndCloses) {
  Desktop pc;
  StandardKeys(pc);
  auto app = StartInstalled(pc, "/z /h:q");
  HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
  pc.user().press("Save current settings to the registry");
  pc.user().press("OK");
  ExpectDone(pc, "Registry settings changed");
  EXPECT_EQ(pc.dialogs().find("Registry"), nullptr);
  auto hotkey = pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, "HotKey");
  ASSERT_TRUE(hotkey);
  EXPECT_EQ(hotkey->text(), "Q");
  EXPECT_FALSE(Autorun(pc));  // boxes untouched: no policy or autorun change
  EXPECT_EQ(pc.registry().openHandles(), 0);
  (void)dialog;
}

// "No change" with the autorun box ticked: only the entry is written, from a zeroed 260-byte field,
// in a form that the system cannot split at a blank.
TEST(RegistryDialog, AutorunEntryNamesTheProgramWithoutABlankToSplitAt) {
  Desktop pc;
  StandardKeys(pc);
  auto app = StartInstalled(pc, "/z");
  Open(pc, app, CMD_SETTINGS, "Registry");
  pc.user().press("Enable auto-run from registry at startup");
  pc.user().press("OK");
  ExpectDone(pc, "Registry settings changed");
  auto entry = Autorun(pc);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->type, static_cast<DWORD>(REG_SZ));
  ASSERT_EQ(entry->data.size(), 260u);
  EXPECT_EQ(entry->text(), "C:\\PROGRA~1\\HALTIX~1\\HALTIX95.EXE");
  EXPECT_TRUE(std::all_of(entry->data.begin() + static_cast<long>(entry->text().size()),
                          entry->data.end(), [](std::uint8_t byte) { return byte == 0; }));
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, SettingsKey));
}

// Without a short form the long path goes in quotes; a path with no blank goes as it is; a quoted
// path that would not fit the field is not written cut.
TEST(RegistryDialog, AutorunCommandForms) {
  struct Case {
    std::string folder;
    bool shortNames;
    std::string stored;  // "": nothing stored, the failure box
  };
  // A path of 258 characters fits the field, but not with its quotes.
  const std::string longFolder = "C:\\" + std::string(120, 'a') + " " + std::string(121, 'b');
  const Case cases[] = {
      {"C:\\Program Files\\Haltix 95", false, "\"C:\\Program Files\\Haltix 95\\Haltix95.exe\""},
      {"C:\\HALTIX95", false, "C:\\HALTIX95\\Haltix95.exe"},
      {"C:\\HALTIX95", true, "C:\\HALTIX95\\HALTIX95.EXE"},
      {longFolder, false, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.folder);
    Desktop pc;
    StandardKeys(pc);
    pc.files().addFolder(test.folder);
    pc.files().addProgram(test.folder + "\\Haltix95.exe");
    if (!test.shortNames) pc.faults().add(Fault{"GetShortPathNameA", 1, Fault::Always, 0, ""});
    auto app = pc.startWithFullLine("\"" + test.folder + "\\Haltix95.exe\" /z");
    Open(pc, app, CMD_SETTINGS, "Registry");
    pc.user().press("Enable auto-run from registry at startup");
    pc.user().press("OK");
    if (test.stored.empty()) {
      ExpectFailed(pc, "Could not change registry settings");
      EXPECT_FALSE(Autorun(pc));
    } else {
      ExpectDone(pc, "Registry settings changed");
      ASSERT_TRUE(Autorun(pc));
      EXPECT_EQ(Autorun(pc)->text(), test.stored);
    }
  }
}

TEST(RegistryDialog, DeleteWithoutAKeyFailsKeepsTheDialogAndTheBoxChangesOfThatOk) {
  Desktop pc;
  StandardKeys(pc);
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
  pc.user().press("Delete current settings from the registry");
  pc.user().press("Enable auto-run from registry at startup");
  pc.user().press("OK");
  ExpectFailed(pc, "Could not change registry settings");
  EXPECT_EQ(pc.dialogs().find("Registry"), dialog);
  EXPECT_TRUE(Autorun(pc));  // not undone
  // A second OK compares with the states of the opening: autorun is asked for again, and found.
  pc.user().press("OK");
  ExpectFailed(pc, "Could not change registry settings");
  pc.user().press("Cancel");
  EXPECT_EQ(pc.dialogs().find("Registry"), nullptr);
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(RegistryDialog, AnAutorunEntryOfAnyFormTicksTheBoxAndUntickingDeletesIt) {
  Desktop pc;
  StandardKeys(pc);
  pc.registry().set(HKEY_LOCAL_MACHINE, RunKey, AutorunName, REG_BINARY,
                    std::vector<std::uint8_t>(1000, 0x41));  // another tool's, longer than a path
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
  EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_AUTORUN), static_cast<UINT>(BST_CHECKED));
  pc.user().press("Enable auto-run from registry at startup");
  pc.user().press("OK");
  ExpectDone(pc, "Registry settings changed");
  EXPECT_FALSE(Autorun(pc));
}

// An entry that is not what the program writes now (a copy moved since, an unquoted long path of an
// earlier version, another tool's value) shows ticked, and OK writes it anew; the entry that is
// already right is left alone, and OK closes silently.
TEST(RegistryDialog, AStaleAutorunEntryIsWrittenAnewByOk) {
  const std::string current = "C:\\PROGRA~1\\HALTIX~1\\HALTIX95.EXE";
  auto text = [](const std::string& value) {
    std::vector<std::uint8_t> data(value.begin(), value.end());
    data.push_back(0);
    return data;
  };
  const struct {
    const char* what;
    DWORD type;
    std::vector<std::uint8_t> data;
    bool rewritten;
  } cases[] = {
      {"a copy moved", REG_SZ, text("C:\\OLD\\HALTIX95.EXE"), true},
      {"an unquoted long path", REG_SZ, text(InstalledPath), true},
      {"another tool's value", REG_BINARY, std::vector<std::uint8_t>(1000, 0x41), true},
      {"the entry as written now", REG_SZ, text(current), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Desktop pc;
    StandardKeys(pc);
    pc.registry().set(HKEY_LOCAL_MACHINE, RunKey, AutorunName, c.type, c.data);
    auto app = StartInstalled(pc, "/z");
    HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
    EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_AUTORUN), static_cast<UINT>(BST_CHECKED));
    pc.user().press("OK");
    if (c.rewritten) {
      ExpectDone(pc, "Registry settings changed");
      auto entry = Autorun(pc);
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->type, static_cast<DWORD>(REG_SZ));
      EXPECT_EQ(entry->data.size(), 260u);
      EXPECT_EQ(entry->text(), current);
    } else {
      EXPECT_FALSE(pc.openBox());
      EXPECT_EQ(Autorun(pc)->data, c.data);
    }
    EXPECT_EQ(pc.dialogs().find("Registry"), nullptr);
    EXPECT_EQ(pc.registry().openHandles(), 0);
  }
}

TEST(RegistryDialog, HowAStoredPolicyReads) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<std::uint8_t> data;
    UINT ticked;
  };
  const Case cases[] = {
      {"REG_DWORD 1", REG_DWORD, {1, 0, 0, 0}, BST_CHECKED},
      {"REG_BINARY 01 00 00 00", REG_BINARY, {1, 0, 0, 0}, BST_CHECKED},
      {"type 5 00 00 00 01 (the high byte)", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, BST_CHECKED},
      {"REG_DWORD 0", REG_DWORD, {0, 0, 0, 0}, BST_UNCHECKED},
      {"one byte 01", REG_BINARY, {1}, BST_CHECKED},
      {"eleven bytes: longer than the probe reads", REG_BINARY, std::vector<std::uint8_t>(11, 1),
       BST_UNCHECKED},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Desktop pc;
    StandardKeys(pc);
    pc.registry().set(HKEY_CURRENT_USER, PoliciesKey, "NoLogOff", test.type, test.data);
    auto app = StartInstalled(pc, "/z");
    HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
    EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_NOLOGOFF), test.ticked);
    EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_NOCLOSE), static_cast<UINT>(BST_UNCHECKED));
    pc.user().press("Cancel");
  }
}

TEST(RegistryDialog, PoliciesAreWrittenAsType5AndReadBack) {
  Desktop pc;
  StandardKeys(pc);
  auto app = StartInstalled(pc, "/z");
  Open(pc, app, CMD_SETTINGS, "Registry");
  pc.user().press("Hide logoff from start menu");
  pc.user().press("Hide exit from start menu");
  pc.user().press("OK");
  ExpectDone(pc, "Registry settings changed");
  for (const char* name : {"NoLogOff", "NoClose"}) {
    auto value = Policy(pc, name);
    ASSERT_TRUE(value) << name;
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_DWORD_BIG_ENDIAN)) << name;
    EXPECT_EQ(value->data, (std::vector<std::uint8_t>{1, 0, 0, 0})) << name;
  }
  HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
  EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_NOLOGOFF), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(Checked(pc, dialog, IDC_REGISTRY_NOCLOSE), static_cast<UINT>(BST_CHECKED));
  pc.user().press("Hide logoff from start menu");
  pc.user().press("OK");
  ExpectDone(pc, "Registry settings changed");
  EXPECT_EQ(Policy(pc, "NoLogOff")->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Policy(pc, "NoClose")->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST(RegistryDialog, WithoutThePoliciesKeyTheChangeFailsAndNoKeyIsMade) {
  Desktop pc;
  pc.registry().createKey(HKEY_LOCAL_MACHINE, RunKey);
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
  pc.user().press("Hide logoff from start menu");
  pc.user().press("OK");
  ExpectFailed(pc, "Could not change registry settings");
  EXPECT_EQ(pc.dialogs().find("Registry"), dialog);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_CURRENT_USER, PoliciesKey));
}

// The Run key is opened, never created: without it autorun cannot be turned on.
TEST(RegistryDialog, WithoutTheRunKeyAutorunFailsAndNoKeyIsMade) {
  Desktop pc;
  pc.registry().createKey(HKEY_CURRENT_USER, PoliciesKey);
  auto app = StartInstalled(pc, "/z");
  Open(pc, app, CMD_SETTINGS, "Registry");
  pc.user().press("Enable auto-run from registry at startup");
  pc.user().press("OK");
  ExpectFailed(pc, "Could not change registry settings");
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, RunKey));
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

// Both changes are attempted: the second succeeds although the first failed, and the one message
// reports the failure.
TEST(RegistryDialog, OnlyTheFirstOfTwoChangesFailing) {
  Desktop pc;
  StandardKeys(pc);
  pc.faults().add(Fault{"RegSetValueExA", 1, Fault::Always, 0, AutorunName});
  auto app = StartInstalled(pc, "/z");
  Open(pc, app, CMD_SETTINGS, "Registry");
  pc.user().press("Enable auto-run from registry at startup");
  pc.user().press("Hide logoff from start menu");
  pc.user().press("OK");
  ExpectFailed(pc, "Could not change registry settings");
  EXPECT_FALSE(Autorun(pc));
  ASSERT_TRUE(Policy(pc, "NoLogOff"));
  EXPECT_EQ(Policy(pc, "NoLogOff")->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(RegistryDialog, CancelEscAndTheCloseBoxChangeNothing) {
  for (const char* how : {"Cancel", "escape", "close box"}) {
    SCOPED_TRACE(how);
    Desktop pc;
    StandardKeys(pc);
    auto app = StartInstalled(pc, "/z");
    HWND dialog = Open(pc, app, CMD_SETTINGS, "Registry");
    pc.user().press("Save current settings to the registry");
    pc.user().press("Enable auto-run from registry at startup");
    pc.user().press("Hide exit from start menu");
    std::string name = how;
    if (name == "Cancel") pc.user().press("Cancel");
    if (name == "escape") pc.user().key("escape");
    if (name == "close box") pc.user().closeBox(dialog);
    EXPECT_EQ(pc.dialogs().find("Registry"), nullptr);
    EXPECT_FALSE(pc.openBox());
    EXPECT_FALSE(Autorun(pc));
    EXPECT_FALSE(Policy(pc, "NoClose"));
    EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, SettingsKey));
  }
}

// ---- The Shortcut dialog ----

namespace {

const std::string DesktopLink = "C:\\WINDOWS\\Desktop\\Haltix.lnk";
const std::string StartMenuLink = "C:\\WINDOWS\\Start Menu\\Haltix.lnk";

}  // namespace

TEST(ShortcutDialog, DesktopLinkStartsTheProgramWithNAndHasNoHotkeyWhileItIsOff) {
  Desktop pc;
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_SHORTCUT, "Shortcut");
  EXPECT_EQ(Checked(pc, dialog, IDC_SHORTCUT_DESKTOP), static_cast<UINT>(BST_CHECKED));
  pc.user().press("OK");
  ExpectDone(pc, "Shortcut created");
  EXPECT_EQ(pc.dialogs().find("Shortcut"), nullptr);
  auto link = pc.shell().link(DesktopLink);
  ASSERT_TRUE(link) << "no link at " << DesktopLink;
  EXPECT_EQ(link->target, InstalledPath);
  EXPECT_EQ(link->arguments, "/n");
  EXPECT_EQ(link->iconPath, InstalledPath);
  EXPECT_EQ(link->iconIndex, 0);
  EXPECT_EQ(link->hotkey, 0);
  EXPECT_TRUE(link->description.empty());
  EXPECT_TRUE(link->workingDirectory.empty());
  EXPECT_EQ(pc.shell().liveObjects(), 0);
  EXPECT_EQ(pc.shell().liveAllocations(), 0);
}

TEST(ShortcutDialog, HotkeyXIsCtrlAltX) {
  Desktop pc;
  auto app = StartInstalled(pc, "/z /h");
  Open(pc, app, CMD_SHORTCUT, "Shortcut");
  pc.user().press("OK");
  ExpectDone(pc, "Shortcut created");
  ASSERT_TRUE(pc.shell().link(DesktopLink));
  EXPECT_EQ(pc.shell().link(DesktopLink)->hotkey, 0x0658);
}

TEST(ShortcutDialog, StartMenuChoiceUsesTheStartMenuFolderItselfAndASecondSaveTheSamePath) {
  Desktop pc;
  auto app = StartInstalled(pc, "/z");
  for (int round = 1; round <= 2; ++round) {
    HWND dialog = Open(pc, app, CMD_SHORTCUT, "Shortcut");
    // Every opening starts on the desktop choice.
    EXPECT_EQ(Checked(pc, dialog, IDC_SHORTCUT_DESKTOP), static_cast<UINT>(BST_CHECKED));
    pc.user().press("Create shortcut in start menu");
    pc.user().press("OK");
    ExpectDone(pc, "Shortcut created");
  }
  auto link = pc.shell().link(StartMenuLink);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->saves, 2);
  EXPECT_FALSE(pc.shell().link(DesktopLink));
  EXPECT_FALSE(pc.files().exists("C:\\WINDOWS\\Start Menu\\Programs\\Haltix.lnk"));
}

// Each step of the shell failing: the one message, the dialog open for another try, no link, and
// every object and list made so far released.
TEST(ShortcutDialog, EveryFailingStepReportsAndReleasesWhatWasMade) {
  const char* steps[] = {"SHGetSpecialFolderLocation", "SHGetPathFromIDList", "CoCreateInstance",
                         "IShellLinkA::QueryInterface", "IPersistFile::Save"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    Desktop pc;
    pc.faults().add(Fault{step, 1, 1, 0, ""});
    auto app = StartInstalled(pc, "/z");
    HWND dialog = Open(pc, app, CMD_SHORTCUT, "Shortcut");
    pc.user().press("OK");
    ExpectFailed(pc, "Could not create shortcut");
    EXPECT_EQ(pc.dialogs().find("Shortcut"), dialog);
    EXPECT_FALSE(pc.shell().link(DesktopLink));
    EXPECT_EQ(pc.shell().liveObjects(), 0);
    EXPECT_EQ(pc.shell().liveAllocations(), 0);
    // The fault was once: OK again succeeds.
    pc.user().press("OK");
    ExpectDone(pc, "Shortcut created");
    EXPECT_TRUE(pc.shell().link(DesktopLink));
  }
}

// A folder whose path leaves no room for "\Haltix.lnk" in 260 bytes: refused, nothing written.
TEST(ShortcutDialog, AFolderPathTooLongForTheLinkNameFails) {
  Desktop pc;
  std::string folder = "C:\\" + std::string(250, 'D');
  pc.files().addFolder(folder);
  pc.shell().setFolder(CSIDL_DESKTOP, folder);
  auto app = StartInstalled(pc, "/z");
  Open(pc, app, CMD_SHORTCUT, "Shortcut");
  pc.user().press("OK");
  ExpectFailed(pc, "Could not create shortcut");
  EXPECT_TRUE(pc.shell().links().empty());
  EXPECT_EQ(pc.shell().liveAllocations(), 0);
}

// ---- The About box ----

namespace {

const char* const VersionLine = "Haltix 95/98 version 7.7.1.1";
const char* const EmailLine = "haltix@example.com";
const char* const WebLine = "http://www.example.com/";

std::optional<winsim::DrawnText> TextIn(Desktop& pc, HWND dialog, int id) {
  auto control = pc.dialogs().control(dialog, id);
  if (!control) return std::nullopt;
  auto texts = pc.display().texts(control->handle);
  if (texts.empty()) return std::nullopt;
  return texts.back();
}

void ExpectLogoAt12And8(Desktop& pc, HWND dialog) {
  auto bitmaps = pc.display().bitmaps(dialog);
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].name, "VELMORA");
  EXPECT_EQ(bitmaps[0].x, 12);
  EXPECT_EQ(bitmaps[0].y, 8);
  EXPECT_EQ(bitmaps[0].width, 80);
  EXPECT_EQ(bitmaps[0].height, 140);
}

}  // namespace

TEST(AboutBox, ShowsTheLogoTheLinesInBlackAndTheLinksInBlueUnderlined) {
  Desktop pc;
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_ABOUT, "About");
  ExpectLogoAt12And8(pc, dialog);
  struct Line {
    int id;
    std::string text;
    COLORREF colour;
    bool underlined;
  };
  const Line lines[] = {
      {IDC_ABOUT_VERSION, VersionLine, RGB(0, 0, 0), false},
      {IDC_ABOUT_MAKER, "Velmora", RGB(0, 0, 0), false},
      {IDC_ABOUT_LEGAL, "Copyright (C) Velmora", RGB(0, 0, 0), false},
      {IDC_ABOUT_EMAILLABEL, "E-mail:", RGB(0, 0, 0), false},
      {IDC_ABOUT_WEBLABEL, "Website:", RGB(0, 0, 0), false},
      {IDC_ABOUT_EMAIL, EmailLine, RGB(0, 0, 255), true},
      {IDC_ABOUT_WEB, WebLine, RGB(0, 0, 255), true},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    auto drawn = TextIn(pc, dialog, line.id);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->text, line.text);
    EXPECT_EQ(drawn->x, 0);
    EXPECT_EQ(drawn->y, 0);
    EXPECT_EQ(drawn->colour, line.colour);
    EXPECT_EQ(drawn->background, RGB(194, 194, 194));
    EXPECT_EQ(drawn->font.face, "MS Sans Serif");
    EXPECT_EQ(drawn->font.underline, line.underlined);
    if (line.underlined) {
      EXPECT_EQ(drawn->font.height, 8);
      EXPECT_EQ(drawn->font.weight, FW_NORMAL);
      EXPECT_EQ(drawn->font.pitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    }
  }
  pc.user().press("OK");
}

TEST(AboutBox, UncoveredItDrawsTheLogoAgainWithTheSameObjectsAndLeavesNoneWhenClosed) {
  Desktop pc;
  auto app = StartInstalled(pc, "/z");
  int before = pc.display().gdiObjects(app);
  HWND dialog = Open(pc, app, CMD_ABOUT, "About");
  int open = pc.display().gdiObjects(app);
  EXPECT_EQ(open, before + 2);  // the logo and the link font of this opening
  int paints = pc.display().paints(dialog);
  for (int i = 0; i < 3; ++i) pc.display().uncover(dialog);
  EXPECT_EQ(pc.display().paints(dialog), paints + 3);
  ExpectLogoAt12And8(pc, dialog);
  EXPECT_EQ(TextIn(pc, dialog, IDC_ABOUT_WEB)->text, WebLine);
  EXPECT_EQ(pc.display().gdiObjects(app), open);
  pc.user().press("OK");
  EXPECT_EQ(pc.display().gdiObjects(app), before);
  // A second opening works the same and leaves nothing behind either.
  dialog = Open(pc, app, CMD_ABOUT, "About");
  ExpectLogoAt12And8(pc, dialog);
  pc.user().key("enter");
  EXPECT_EQ(pc.dialogs().find("About"), nullptr);
  EXPECT_EQ(pc.display().gdiObjects(app), before);
}

// The menu still reaches the program while one of its dialogs is up. Choosing the same dialog
// again leaves the one that is open: a second copy would take over the first one's logo and font
// (or, for the Registry dialog, what it found in the registry).
TEST(AboutBox, ChosenAgainWhileOpenTheDialogStaysOneWithItsOwnObjects) {
  for (auto [command, title] : {std::pair{CMD_ABOUT, "About"}, std::pair{CMD_SETTINGS, "Registry"}}) {
    SCOPED_TRACE(title);
    Desktop pc;
    auto app = StartInstalled(pc, "/z");
    int before = pc.display().gdiObjects(app);
    HWND dialog = Open(pc, app, command, title);
    int open = pc.display().gdiObjects(app);
    Open(pc, app, command, title);
    EXPECT_EQ(pc.dialogs().open(), std::vector<HWND>{dialog});
    EXPECT_EQ(pc.display().gdiObjects(app), open);
    pc.user().click(dialog, IDOK);  // the menu put the main window in front: OK is clicked
    EXPECT_EQ(pc.dialogs().find(title), nullptr);
    EXPECT_EQ(pc.display().gdiObjects(app), before);
    // Once it is closed, the next choice opens it again.
    EXPECT_NE(Open(pc, app, command, title), nullptr);
  }
}

TEST(AboutBox, TheLinksGoToTheShellAndTheBoxStays) {
  Desktop pc;
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_ABOUT, "About");
  pc.user().click(dialog, IDC_ABOUT_EMAIL);
  pc.user().click(dialog, IDC_ABOUT_WEB);
  pc.user().click(dialog, IDC_ABOUT_VERSION);  // a plain line is no link
  auto opened = pc.shell().executes();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].owner, MainWindowOf(pc));
  EXPECT_EQ(opened[0].verb, "open");
  EXPECT_EQ(opened[0].file, std::string("mailto:") + EmailLine);
  EXPECT_EQ(opened[0].parameters, "");
  EXPECT_EQ(opened[0].folder, "");
  EXPECT_EQ(opened[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(opened[1].file, WebLine);
  EXPECT_EQ(pc.dialogs().find("About"), dialog);
  pc.user().closeBox(dialog);
  EXPECT_EQ(pc.dialogs().find("About"), nullptr);
}

TEST(AboutBox, EscLeavesItOpenOkEndsIt) {
  Desktop pc;
  auto app = StartInstalled(pc, "/z");
  HWND dialog = Open(pc, app, CMD_ABOUT, "About");
  pc.user().key("escape");
  EXPECT_EQ(pc.dialogs().find("About"), dialog);
  pc.user().press("OK");
  EXPECT_EQ(pc.dialogs().find("About"), nullptr);
}

// The hand belongs to the program's whole static class once the box has been open: the countdown
// window's statics show it too.
TEST(AboutBox, AfterwardsTheHandShowsOverTheCountdownWindowsStatics) {
  Desktop pc;
  pc.clock().setLocalTime(22, 59, 0);
  auto app = StartInstalled(pc, "/z /a:230000 /w:30");
  Open(pc, app, CMD_ABOUT, "About");
  pc.user().press("OK");
  pc.clock().advance(std::chrono::seconds(31));
  HWND countdown = pc.dialogs().find("Countdown");
  ASSERT_NE(countdown, nullptr) << pc.screen();
  int statics = 0;
  for (const auto& control : pc.dialogs().controls(countdown)) {
    if (control.className != "Static") continue;
    statics += 1;
    EXPECT_EQ(pc.window(control.handle)->classCursorName, "#261");
  }
  EXPECT_GT(statics, 0);
}
