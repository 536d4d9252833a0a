// The sequence fuzzer reaches the whole program by construction: its steps pick from the menus the
// tray opens, from the controls of the dialog in front and from the options the "/?" list names.
// These tests fail when the program has a command, a dialog control or an option that those steps
// cannot reach, so that a new one is fuzzed without anyone adding it to the fuzzer.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "haltix_test.h"
#include "resource.h"
#include "tests/fuzz/sequence_reach.h"

using winsim::App;
using winsim::Desktop;
using winsim::MenuItemInfo;

namespace {

std::string SourceText(const std::string& path) {
  std::ifstream file(std::string(HALTIX_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << path;
  return text.str();
}

// Every match of the first group of `pattern` in the text.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  std::regex expression(pattern);
  for (auto at = std::sregex_iterator(text.begin(), text.end(), expression); at != std::sregex_iterator(); ++at) {
    found.push_back((*at)[1]);
  }
  return found;
}

// The resource header's numbers by name.
std::map<std::string, int> ResourceIds() {
  std::map<std::string, int> ids;
  std::regex define(R"(#define\s+(\w+)\s+\(?(-?\d+)\)?)");
  std::string header = SourceText("res/resource.h");
  for (auto at = std::sregex_iterator(header.begin(), header.end(), define); at != std::sregex_iterator(); ++at) {
    ids[(*at)[1]] = std::stoi((*at)[2]);
  }
  return ids;
}

void CollectIds(const std::vector<MenuItemInfo>& items, std::set<int>& ids) {
  for (const MenuItemInfo& item : items) {
    if (!item.separator && item.id != 0) ids.insert(static_cast<int>(item.id));
    CollectIds(item.items, ids);
  }
}

// The commands of the menus the tray opens: the right press's and the Shift+press's.
std::set<int> CommandsTheTrayOpens() {
  Desktop pc;
  App app = pc.start("");
  std::set<int> ids;
  pc.tray().rightClick(app);
  if (auto menu = pc.openMenu()) CollectIds(menu->items, ids);
  pc.user().dismissMenu();
  pc.user().holdShift(true);
  pc.tray().click(app);
  pc.user().holdShift(false);
  if (auto menu = pc.openMenu()) CollectIds(menu->items, ids);
  pc.user().dismissMenu();
  return ids;
}

HWND MainWindowOf(Desktop& pc, const App& app) {
  for (HWND window : app.windows()) {
    if (pc.window(window) && pc.window(window)->className == "Haltix95") return window;
  }
  return nullptr;
}

// The templates open now, by the resource header's names.
std::set<std::string> OpenTemplates(Desktop& pc, const std::map<std::string, int>& templates) {
  std::set<std::string> open;
  for (const auto& [name, id] : templates) {
    if (pc.dialogs().find(id) != nullptr) open.insert(name);
  }
  return open;
}

}  // namespace

TEST(Reach, EveryOptionTheParserKnowsIsOneTheOptionListNames) {
  Desktop pc;
  pc.start("/?");
  std::vector<std::string> listed = sequence_reach::OptionsOfList(pc.screen());
  std::set<std::string> options(listed.begin(), listed.end());
  ASSERT_FALSE(options.empty());
  std::string parser = SourceText("app/command_line.cpp") + SourceText("core/exit_types.h");
  std::vector<std::string> known = Matches(parser, R"re("(/[a-z?](:[a-z])?)")re");
  ASSERT_GT(known.size(), 20u);
  for (const std::string& option : known) {
    bool reached = options.count(option) || options.count(option.substr(0, 3));  // "/h:h" by "/h:"
    EXPECT_TRUE(reached) << option << " is an option of the parser that the \"/?\" list, and so the "
                         << "fuzzer, does not name";
  }
}

TEST(Reach, EveryItemOfTheCompiledMenusIsInAMenuTheTrayOpens) {
  std::map<std::string, int> ids = ResourceIds();
  std::vector<std::string> items = Matches(SourceText("res/Haltix95.rc"), R"(MENUITEM\s+"[^"]*",\s*(\w+))");
  ASSERT_GT(items.size(), 20u);
  std::set<int> reached = CommandsTheTrayOpens();
  for (const std::string& name : items) {
    ASSERT_TRUE(ids.count(name)) << name;
    EXPECT_TRUE(reached.count(ids[name])) << name << " is in a compiled menu that no tray press opens";
  }
}

// Every dialog template opens from a menu command, from a button of a dialog that does, or (the
// countdown) from a timed exit's warning; each of its controls is of a kind that a step acts on.
TEST(Reach, EveryDialogOpensFromAStepAndEachOfItsControlsIsOneAStepActsOn) {
  std::map<std::string, int> ids = ResourceIds();
  std::map<std::string, int> templates;
  for (const std::string& name : Matches(SourceText("res/Haltix95.rc"), R"((\w+)\s+DIALOG(?:EX)?\s)")) {
    ASSERT_TRUE(ids.count(name)) << name;
    templates[name] = ids[name];
  }
  ASSERT_GE(templates.size(), 9u);
  std::set<std::string> reached;
  auto checkControls = [&](Desktop& pc) {
    for (HWND dialog : pc.dialogs().open()) {
      for (const winsim::ControlInfo& control : pc.dialogs().controls(dialog)) {
        EXPECT_TRUE(sequence_reach::StepActsOn(control.className))
            << "control " << control.id << " is a " << control.className << ", which no step acts on";
      }
    }
  };
  for (int command : CommandsTheTrayOpens()) {
    std::vector<int> buttons;
    {
      Desktop pc;
      App app = pc.start("/x:s");
      pc.post(MainWindowOf(pc, app), WM_COMMAND, static_cast<WPARAM>(command));
      std::set<std::string> opened = OpenTemplates(pc, templates);
      reached.insert(opened.begin(), opened.end());
      checkControls(pc);
      HWND front = pc.foreground();
      if (opened.empty() || front == nullptr) continue;
      for (const winsim::ControlInfo& control : pc.dialogs().controls(front)) {
        if (control.className == "Button" && control.visible) buttons.push_back(control.id);
      }
    }
    // One level down: each button of the dialog, clicked in a session of its own (the warning's
    // own buttons wait for a mode of the timed exit and its warning).
    for (int button : buttons) {
      Desktop pc;
      App app = pc.start("/x:s");
      pc.post(MainWindowOf(pc, app), WM_COMMAND, static_cast<WPARAM>(command));
      HWND dialog = pc.foreground();
      if (dialog == nullptr || !pc.dialogs().control(dialog, button)) continue;
      if (dialog == pc.dialogs().find(DLG_TIMEDEXIT) && !pc.dialogs().control(dialog, button)->enabled) {
        pc.user().click(dialog, IDC_TIMED_TIMEOUT_MODE);
        pc.user().click(dialog, IDC_TIMED_WARN);
      }
      auto control = pc.dialogs().control(dialog, button);
      if (!control || !control->enabled) continue;
      pc.user().click(dialog, button);
      std::set<std::string> deeper = OpenTemplates(pc, templates);
      reached.insert(deeper.begin(), deeper.end());
      checkControls(pc);
    }
  }
  {
    Desktop pc;
    App app = pc.start("/t:5 /w:3 /x:s");
    pc.tray().click(app);
    pc.clock().advance(std::chrono::seconds(3));
    std::set<std::string> opened = OpenTemplates(pc, templates);
    reached.insert(opened.begin(), opened.end());
    checkControls(pc);
  }
  for (const auto& [name, id] : templates) {
    EXPECT_TRUE(reached.count(name)) << name << " opens from no menu command, button or timed exit";
  }
}
