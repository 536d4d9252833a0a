// Sessions in which something arrives while a box, a menu or a dialog is up, or a refused input
// meets a later step: each a script of tests/replay/sessions (the steps of tests/replay/FORMAT.md,
// which both replayers carry out too) with the checks of what the user sees between its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "haltix_test.h"
#include "player.h"
#include "resource.h"
#include "winsim/desktop.h"

namespace {

using winsim::Desktop;

// Used in all three places that deal with the hotkey: holding a letter elsewhere, pressing it, and
// checking what is registered.
constexpr UINT CtrlAlt = MOD_CONTROL | MOD_ALT;

// The checks a script may hold between its steps:
//   expect questions <n>, expect box <text>, expect no box, expect screensaver <n>,
//   expect standby <n>, expect hotkey <letter>|none, expect tip <text>, expect dialog <title>.
std::vector<std::string> SessionScripts() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(HALTIX_SOURCE_DIR "/tests/replay/sessions")) {
    if (entry.path().extension() == ".script") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Drops the word and the one blank behind it: "clock 60" gives "60", while a bare "clock" gives an
// empty string. It does not check that the step begins with the word, so callers test that first.
std::string After(const std::string& step, const std::string& word) {
  return step.size() > word.size() ? step.substr(word.size() + 1) : "";
}

// Matches a whole word, not a mere prefix: "box" matches "box Invalid time" but would not match
// "boxes".
bool StartsWith(const std::string& step, const std::string& word) {
  return step == word || step.rfind(word + " ", 0) == 0;
}

int QuestionsOpen(Desktop& pc) {
  int count = 0;
  for (const winsim::Box& box : pc.boxes()) {
    // A box counts only while its window exists, so a question already answered is not counted
    // again.
    if (box.window != nullptr && pc.window(box.window) &&
        box.text == "Are you sure you want to exit ?") {
      ++count;
    }
  }
  return count;
}

std::string HotkeyLetter(Desktop& pc) {
  std::vector<Desktop::Hotkey> hotkeys = pc.hotkeys();
  if (hotkeys.empty()) return "none";
  // A second registration fails the test here, but the first one's letter is still returned and
  // compared.
  EXPECT_EQ(hotkeys.size(), 1u);
  EXPECT_EQ(hotkeys[0].modifiers, CtrlAlt);
  return std::string(1, static_cast<char>(hotkeys[0].key));
}

// An ASSERT in here leaves only this function. The test's loop goes on to its own look at
// pc.failures().
void Check(Desktop& pc, const winsim::App& app, const std::string& what) {
  if (StartsWith(what, "questions")) {
    EXPECT_EQ(QuestionsOpen(pc), std::stoi(After(what, "questions")));
  } else if (StartsWith(what, "box")) {
    std::optional<winsim::Box> box = pc.openBox();
    ASSERT_TRUE(box.has_value()) << pc.screen();
    EXPECT_EQ(box->text, After(what, "box"));
  } else if (what == "no box") {
    EXPECT_FALSE(pc.openBox().has_value()) << pc.screen();
  } else if (StartsWith(what, "screensaver")) {
    // The number is the total since the session began, not since the previous step: the first
    // session expects 1 after the yes and still 1 after a later click answered with no.
    EXPECT_EQ(pc.session().screensaverStarts(), std::stoi(After(what, "screensaver")));
  } else if (StartsWith(what, "standby")) {
    EXPECT_EQ(pc.session().powerRequests().size(),
              static_cast<std::size_t>(std::stoi(After(what, "standby"))));
  } else if (StartsWith(what, "hotkey")) {
    EXPECT_EQ(HotkeyLetter(pc), After(what, "hotkey"));
  } else if (StartsWith(what, "tip")) {
    std::optional<winsim::TrayIcon> icon = pc.tray().iconOf(app);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->tip, After(what, "tip"));
    // A check for this tip also covers the icon, so a session need not ask for the two separately.
    if (icon->tip == "Timed Exit") {
      EXPECT_EQ(icon->icon, "Icon_9");
    }
  } else if (StartsWith(what, "dialog")) {
    auto front = pc.window(pc.foreground());
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->title, After(what, "dialog"));
  } else {
    ADD_FAILURE() << "no such check: " << what;
  }
}

class Sequences : public testing::TestWithParam<std::string> {};

TEST_P(Sequences, AsTheUserSeesIt) {
  std::ifstream script(GetParam());
  ASSERT_TRUE(script.good()) << GetParam();
  Desktop pc;
  replay::Player player(pc);
  std::string line;
  int steps = 0;
  while (std::getline(script, line)) {
    SCOPED_TRACE(line);
    if (StartsWith(line, "expect")) {
      ASSERT_NE(player.primary(), nullptr) << "a check before the first start";
      Check(pc, *player.primary(), After(line, "expect"));
      continue;
    }
    std::string error = player.Line(line);
    ASSERT_EQ(error, "");
    if (!line.empty() && line[0] != '#') ++steps;
    if (pc.failures() != 0) {
      ADD_FAILURE() << "the step could not be done";
      return;
    }
  }
  EXPECT_GT(steps, 1) << "the script holds no step after its start";
}

// The test's name: the script's file name in CamelCase.
std::string NameOf(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  bool upper = true;
  for (char ch : std::filesystem::path(info.param).stem().string()) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      name += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sessions, Sequences, testing::ValuesIn(SessionScripts()), NameOf);

}  // namespace
