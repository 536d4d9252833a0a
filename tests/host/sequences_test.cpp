// Sessions in which something arrives while a box, a menu or a dialog is up, or a refused input
// meets a later step: one table of user sessions, each a list of steps and of what the user sees.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "haltix_test.h"
#include "resource.h"
#include "winsim/desktop.h"

namespace {

using std::chrono::seconds;
using winsim::Desktop;

// Used in all three places that deal with the hotkey: holding a letter elsewhere, pressing it, and
// checking what is registered.
constexpr UINT CtrlAlt = MOD_CONTROL | MOD_ALT;

struct Session {
  // Also the source of the test's name: two sessions must still differ once NameOf has dropped
  // everything but letters and digits.
  const char* name;
  int startSecond;  // the time of day the session starts at, in seconds since midnight
  const char* held;  // letters whose Ctrl+Alt combination another program holds
  const char* commandLine;
  // Steps and checks in order:
  //   click, double click, right click, shift click, pick <item>, hotkey [<letter>],
  //   answer yes|no|ok, fill <control id> <text> (of the front dialog), press <button>, close, clock <seconds>,
  //   post <command id> (another program's WM_COMMAND);
  //   expect questions <n>, expect box <text>, expect no box, expect screensaver <n>,
  //   expect standby <n>, expect hotkey <letter>|none, expect tip <text>, expect dialog <title>.
  std::vector<std::string> steps;
};

// Times are worked out from startSecond. With a start at 12:00:00, /a:120100 is due after "clock
// 60", and the later "clock 120" shows that it does not fire again. In the countdown session
// 120005 leaves 5 seconds against a warning of 60, and "clock 10" passes that time while the box
// is still up, so a timer left running would show as a screensaver start.
const Session Sessions[] = {
    {"a second click while the question is up asks nothing and performs the exit once", 9 * 3600,
     "", "/f:c /x:s",
     {"click", "expect questions 1", "click", "double click", "hotkey X", "expect questions 1",
      "answer yes", "expect screensaver 1", "expect no box", "click", "answer no",
      "expect screensaver 1"}},
    {"the hotkey pressed while the question is up in clock mode arms the exit for its time only",
     12 * 3600, "", "/f:c /x:s /h /a:120100",
     {"click", "expect tip Screensaver", "click", "expect questions 1", "hotkey X",
      "expect tip Timed Exit", "answer yes", "expect screensaver 0", "clock 60",
      "answer yes", "expect screensaver 1", "clock 120", "expect screensaver 1"}},
    {"a countdown longer than the time left stops the timed exit before it says so", 12 * 3600, "",
     "/x:s",
     {"right click", "pick Timed Exit...", "press Exit at specified time (hhmmss)",
      "fill 108 120005", "press Countdown warning (in seconds)", "fill 111 60", "press OK",
      "expect box Warning time is bigger than timeout", "expect tip Screensaver", "clock 10",
      "expect screensaver 0", "answer ok", "expect box Invalid time", "answer ok", "clock 120",
      "expect screensaver 0"}},
    {"an empty letter refused and the dialog closed keep the letter for the next registration",
     9 * 3600, "", "/h /t:20 /x:s",
     {"right click", "pick Use Hotkey...", "fill 241 ", "press OK",
      "expect box Please enter a letter (A-Z)", "answer ok", "close", "click",
      "expect hotkey none", "click", "expect hotkey X"}},
    {"a digit and an accented letter are refused, and the hotkey stays", 9 * 3600, "", "/h /x:s",
     {"right click", "pick Use Hotkey...", "fill 241 5", "press OK",
      "expect box Please enter a letter (A-Z)", "answer ok", "fill 241 \xE9", "press OK",
      "expect box Please enter a letter (A-Z)", "answer ok", "close", "expect hotkey X",
      "hotkey X", "expect screensaver 1"}},
    {"a letter another program holds is refused with a box and the dialog stays open", 9 * 3600,
     "Q", "/h /x:s",
     {"right click", "pick Use Hotkey...", "fill 241 q", "press OK",
      "expect box Ctrl+Alt+Q is in use by another program. Choose another letter.", "answer ok",
      "expect dialog Set Hotkey", "expect hotkey X", "fill 241 w", "press OK", "expect hotkey W"}},
    {"another program's exit-type command while a timed exit is armed keeps the Timed Exit icon",
     9 * 3600, "", "/t:30 /x:s",
     {"click", "expect tip Timed Exit", "post 60", "expect tip Timed Exit", "clock 31",
      "expect standby 1", "expect tip Standby"}},
};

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

void Play(Desktop& pc, winsim::App& app, const std::string& step) {
  if (step == "click") {
    pc.tray().click(app);
  } else if (step == "double click") {
    pc.tray().doubleClick(app);
  } else if (step == "right click") {
    pc.tray().rightClick(app);
  } else if (step == "shift click") {
    // Shift is released straight after the click, so the steps that follow run without it.
    pc.user().holdShift(true);
    pc.tray().click(app);
    pc.user().holdShift(false);
  } else if (StartsWith(step, "pick")) {
    pc.user().pick(After(step, "pick"));
  } else if (StartsWith(step, "hotkey")) {
    // The letter is written as a capital in the step because the virtual-key code of a letter is
    // its capital's character code.
    pc.user().pressHotkey(CtrlAlt, static_cast<UINT>(After(step, "hotkey")[0]));
  } else if (StartsWith(step, "answer")) {
    std::string button = After(step, "answer");
    pc.user().answer(button == "yes" ? IDYES : button == "no" ? IDNO : IDOK);
  } else if (StartsWith(step, "fill")) {
    std::string rest = After(step, "fill");
    // Only the first blank separates id and text, so the text may hold blanks itself. "fill 108
    // 120005" gives control 108 and "120005"; "fill 241 " gives control 241 and an empty text.
    std::size_t blank = rest.find(' ');
    std::string text = blank == std::string::npos ? "" : rest.substr(blank + 1);
    pc.user().fill(pc.foreground(), std::stoi(rest.substr(0, blank)), text);
    if (text.empty()) pc.user().key("delete");  // what the field held is selected: gone
  } else if (StartsWith(step, "press")) {
    pc.user().press(After(step, "press"));
  } else if (step == "close") {
    pc.user().closeBox(pc.foreground());
  } else if (StartsWith(step, "clock")) {
    pc.clock().advance(seconds(std::stoi(After(step, "clock"))));
  } else if (StartsWith(step, "post")) {
    HWND main = pc.findWindow("Haltix95", "Haltix95");
    ASSERT_NE(main, nullptr);
    // A zero high word and a zero lParam give the message the form of a menu command.
    pc.post(main, WM_COMMAND, static_cast<WPARAM>(std::stoi(After(step, "post"))), 0);
  } else {
    ADD_FAILURE() << "no such step: " << step;
  }
}

class Sequences : public testing::TestWithParam<Session> {};

TEST_P(Sequences, AsTheUserSeesIt) {
  const Session& session = GetParam();
  Desktop pc;
  // For example 43265 seconds give 12 hours, 721 % 60 = 1 minute and 5 seconds. The clock is set
  // and the letters are held before the program starts, because its command line may arm a clock
  // time or register the hotkey at once.
  pc.clock().setLocalTime(session.startSecond / 3600, session.startSecond / 60 % 60,
                          session.startSecond % 60);
  for (const char* held = session.held; *held != '\0'; ++held) {
    pc.holdHotkey(CtrlAlt, static_cast<UINT>(*held));
  }
  winsim::App app = pc.start(session.commandLine);
  for (const std::string& step : session.steps) {
    SCOPED_TRACE(step);
    if (StartsWith(step, "expect")) {
      Check(pc, app, After(step, "expect"));
    } else {
      Play(pc, app, step);
    }
    // Each step builds on the screen the one before it left, so going on would only add failures
    // that hide the first.
    if (pc.failures() != 0) {
      ADD_FAILURE() << "the step could not be done";
      return;
    }
  }
}

// Googletest needs unique names without blanks or punctuation, so each run of other characters is
// dropped and the next letter made a capital: "another program's exit-type" becomes
// "AnotherProgramSExitType".
std::string NameOf(const testing::TestParamInfo<Session>& info) {
  std::string name;
  bool upper = true;
  for (const char* ch = info.param.name; *ch != '\0'; ++ch) {
    if ((*ch >= 'a' && *ch <= 'z') || (*ch >= 'A' && *ch <= 'Z') || (*ch >= '0' && *ch <= '9')) {
      name += upper && *ch >= 'a' && *ch <= 'z' ? static_cast<char>(*ch - 'a' + 'A') : *ch;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

// Each table row runs as its own test with its own Desktop, named like
// Sessions/Sequences.AsTheUserSeesIt/ followed by NameOf's result, so one session can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Sessions, Sequences, testing::ValuesIn(Sessions), NameOf);

}  // namespace
