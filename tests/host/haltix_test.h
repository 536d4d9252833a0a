// Shared helpers of the host tests: the settings key, stored values, what a copy shows of its
// settings, and the record of a copy.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/settings_record.h"
#include "resource.h"
#include "settings_key.h"
#include "winsim/desktop.h"

namespace haltix_test {

// The settings record of one running copy. A test reads it only where nothing that a user or
// another program can see shows the value, and says why beside the read.
inline Settings& RecordOf(const winsim::App& app) {
  return *static_cast<Settings*>(app.global("SettingsRecord"));
}

inline void Store(winsim::Desktop& pc, const std::string& name, const std::string& text) {
  pc.registry().setString(HKEY_LOCAL_MACHINE, SettingsKey, name, text);
}

// The box every error report shows: no owner, no caption, exclamation, to the foreground.
constexpr UINT ErrorStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

// ---- What a copy shows of its settings, read as a user or another program reads them ----

inline void CollectMarked(const std::vector<winsim::MenuItemInfo>& items,
                          std::vector<std::string>& marked) {
  for (const auto& item : items) {
    if (item.checked) marked.push_back(item.text);
    CollectMarked(item.items, marked);
  }
}

// The texts of the items marked in the copy's right-click menu, at every level: its exit type and
// the toggles that are on. The menu is closed again without a choice.
inline std::vector<std::string> MarkedItems(winsim::Desktop& pc, const winsim::App& app) {
  std::vector<std::string> marked;
  pc.tray().rightClick(app);
  auto menu = pc.openMenu();
  if (!menu) {
    ADD_FAILURE() << "no menu after a right click\n" << pc.screen();
    return marked;
  }
  CollectMarked(menu->items, marked);
  pc.user().dismissMenu();
  return marked;
}

inline bool Marked(winsim::Desktop& pc, const winsim::App& app, const std::string& item) {
  const auto marked = MarkedItems(pc, app);
  return std::find(marked.begin(), marked.end(), item) != marked.end();
}

// Opens the dialog of a menu command as a user does, from the right-click menu; a copy without an
// icon (an exit type outside the nine) is sent the command by another program instead.
inline HWND OpenMenuDialog(winsim::Desktop& pc, const winsim::App& app, const std::string& item,
                           UINT command, int templateId) {
  if (pc.tray().iconOf(app)) {
    pc.tray().rightClick(app);
    pc.user().pick(item);
  } else {
    pc.post(app.windows()[0], WM_COMMAND, command);
  }
  HWND dialog = pc.dialogs().find(templateId);
  EXPECT_NE(dialog, nullptr) << "no dialog after " << item << "\n" << pc.screen();
  return dialog;
}

// What the copy stores when the user saves its settings in the Change Settings dialog: the text of
// every value of the settings key, by name (empty when the save failed). A later start reads them.
inline std::map<std::string, std::string> SavedSettings(winsim::Desktop& pc,
                                                        const winsim::App& app) {
  std::map<std::string, std::string> saved;
  HWND dialog = OpenMenuDialog(pc, app, "C&hange Settings...", CMD_SETTINGS, DLG_REGISTRY);
  if (dialog == nullptr) return saved;
  pc.user().click(dialog, IDC_REGISTRY_SAVE);
  pc.user().click(dialog, IDOK);
  auto box = pc.openBox();
  EXPECT_TRUE(box && box->text == "Registry settings changed") << pc.screen();
  if (box) pc.user().answer(IDOK);
  if (pc.dialogs().find(DLG_REGISTRY) != nullptr) pc.user().click(dialog, IDCANCEL);
  if (!box || box->text != "Registry settings changed") return saved;
  for (const auto& name : pc.registry().valueNames(HKEY_LOCAL_MACHINE, SettingsKey)) {
    saved[name] = pc.registry().get(HKEY_LOCAL_MACHINE, SettingsKey, name)->text();
  }
  return saved;
}

// The copy ended with Exit Program and a new one started with no options, as a user starts it
// again: the new copy must come up running, with no box.
inline winsim::App RestartedPlain(winsim::Desktop& pc, const winsim::App& app) {
  pc.tray().rightClick(app);
  pc.user().pick("E&xit Program");
  EXPECT_TRUE(app.ended());
  winsim::App next = pc.start("");
  EXPECT_FALSE(pc.openBox()) << pc.screen();
  EXPECT_FALSE(next.ended());
  return next;
}

// The letter and the tick that the copy's Set Hotkey dialog shows on opening, as "Q on" or
// "X off"; the dialog is cancelled, which keeps the hotkey as it is.
inline std::string HotkeyShown(winsim::Desktop& pc, const winsim::App& app) {
  HWND dialog = OpenMenuDialog(pc, app, "Use &Hotkey...", CMD_HOTKEY, DLG_HOTKEY);
  if (dialog == nullptr) return "(no dialog)";
  const bool ticked = pc.dialogs().control(dialog, IDC_HOTKEY_USE)->checked == BST_CHECKED;
  std::string shown = pc.dialogs().text(dialog, IDC_HOTKEY_LETTER) + (ticked ? " on" : " off");
  pc.user().click(dialog, IDCANCEL);
  return shown;
}

// The four entries that the copy's Run before Exit dialog shows on opening, and whether its switch
// is on; the dialog is cancelled.
struct ProgramsShown {
  bool on = false;
  std::vector<std::string> entries;
};
inline ProgramsShown ProgramsShownBy(winsim::Desktop& pc, const winsim::App& app) {
  ProgramsShown shown;
  HWND dialog = OpenMenuDialog(pc, app, "Ru&n before Exit...", CMD_RUNBEFORE, DLG_RUNBEFORE);
  if (dialog == nullptr) return shown;
  shown.on = pc.dialogs().control(dialog, IDC_RUNBEFORE_ON)->checked == BST_CHECKED;
  for (int id : {IDC_RUNBEFORE_EDIT1, IDC_RUNBEFORE_EDIT2, IDC_RUNBEFORE_EDIT3,
                 IDC_RUNBEFORE_EDIT4}) {
    shown.entries.push_back(pc.dialogs().text(dialog, id));
  }
  pc.user().click(dialog, IDCANCEL);
  return shown;
}

// The delays of every timer that programs set, in milliseconds as the log shows them, in order.
inline std::vector<std::string> TimersSet(const winsim::Desktop& pc) {
  std::vector<std::string> delays;
  for (const auto& call : pc.log()) {
    if (call.function == "SetTimer") delays.push_back(call.args[2]);
  }
  return delays;
}

}  // namespace haltix_test
